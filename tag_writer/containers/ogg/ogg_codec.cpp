#include "containers/ogg/ogg_codec.h"

#include "containers/ogg/ogg_rows.h"

namespace tw {

constinit const OggCodec kVorbisCodec{
    .row = &kVorbisRow,
    .identification_signature = std::string_view("\x01vorbis", 7),
    .identification_length = 30,
    .header_packet_count = 3,
    .comment_signature = std::string_view("\x03vorbis", 7),
    .comment_framing_bit = true,
};

constinit const OggCodec kOpusCodec{
    .row = &kOpusRow,
    .identification_signature = "OpusHead",
    .identification_length = 19,
    .header_packet_count = 2,
    .comment_signature = "OpusTags",
    .comment_framing_bit = false,
};

constinit const OggCodec kSpeexCodec{
    .row = &kSpeexRow,
    .identification_signature = "Speex   ",
    .identification_length = 80,
    .header_packet_count = 2,
    .comment_signature = "",
    .comment_framing_bit = false,
};

}  // namespace tw
