#pragma once

#include <string_view>

#include "containers/container.h"
#include "containers/ogg/ogg_packets.h"
#include "core/messages.h"
#include "tags/vorbis_comments.h"

namespace tw {

// The header packets of each codec in an Ogg stream: Vorbis has three
// (identification, comment, setup), Opus and Speex two (header, comment).
std::size_t ogg_header_packet_count(Container codec);

// What the comment packet starts with: 0x03 "vorbis", "OpusTags", or nothing
// (Speex).
std::string_view ogg_comment_signature(Container codec);

// An Ogg Vorbis, Opus or Speex file as far as its tags go.
struct OggFile {
    ogg::HeaderPackets headers;
    VorbisComments comments;  // picture fields turned into pictures
};

// Reads the header packets of `codec` (vorbis, opus or speex). A stream of
// another codec is refused: an Opus stream fails in the Vorbis reader.
Result<OggFile> read_ogg_file(const ByteSource& file, Container codec);

}  // namespace tw
