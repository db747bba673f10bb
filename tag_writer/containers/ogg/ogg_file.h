#pragma once

#include <string_view>

#include "containers/ogg/ogg_codec.h"
#include "containers/ogg/ogg_packets.h"
#include "core/messages.h"
#include "tags/vorbis_comments.h"

namespace tw {

// An Ogg Vorbis, Opus or Speex file as far as its tags go.
struct OggFile {
    ogg::HeaderPackets headers;
    VorbisComments comments;  // picture fields turned into pictures
};

// Reads the header packets of `codec`'s streams. A stream of another codec
// is refused: an Opus stream fails in the Vorbis reader.
Result<OggFile> read_ogg_file(const ByteSource& file, const OggCodec& codec);

}  // namespace tw
