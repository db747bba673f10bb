#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace tw {

struct ContainerRow;

// What sets the header packets of one codec's Ogg streams apart; the rows of
// the Ogg containers (ogg_rows.h) each point at theirs.
struct OggCodec {
    const ContainerRow* row;  // the container whose name the reader's errors carry
    // What the identification packet starts with, and its shortest length.
    std::string_view identification_signature;
    std::size_t identification_length;
    // Vorbis has three header packets (identification, comment, setup), Opus
    // and Speex two (header, comment).
    std::size_t header_packet_count;
    // What the comment packet starts with: 0x03 "vorbis", "OpusTags", or
    // nothing (Speex).
    std::string_view comment_signature;
    // Vorbis ends its comment packet with a framing bit.
    bool comment_framing_bit;
};

extern const OggCodec kVorbisCodec;
extern const OggCodec kOpusCodec;
extern const OggCodec kSpeexCodec;

// Every codec this program reads in Ogg streams.
inline constexpr std::array<const OggCodec*, 3> kOggCodecs = {&kVorbisCodec, &kOpusCodec, &kSpeexCodec};

}  // namespace tw
