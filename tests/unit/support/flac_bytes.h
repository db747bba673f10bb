// FLAC streams laid out byte by byte: the marker, metadata blocks with their
// type, last-block flag and 24-bit size, then audio frames.
#pragma once

#include <string_view>
#include <vector>

#include "support/bytes.h"

namespace tw::testing {

namespace flac_block {
enum : std::uint8_t {
    stream_info = 0,
    padding = 1,
    application = 2,
    seek_table = 3,
    comment = 4,
    cue_sheet = 5,
    picture = 6
};
}

struct FlacBlock {
    std::uint8_t type;
    Bytes content;
};

// A stand-in for the audio: a frame sync code, then filler.
inline const Bytes& flac_audio() {
    static const Bytes audio = Bytes{0xFF, 0xF8, 0x69, 0x08} + Bytes(300, 0x5A);
    return audio;
}

// The marker, the blocks (the last flagged as last), then `audio`.
inline Bytes flac_stream(const std::vector<FlacBlock>& blocks, const Bytes& audio = flac_audio()) {
    Bytes out = B("fLaC");
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const std::uint8_t last = i + 1 == blocks.size() ? 0x80 : 0;
        out = out + Bytes{static_cast<std::uint8_t>(blocks[i].type | last)} + be24(blocks[i].content.size()) +
              blocks[i].content;
    }
    return out + audio;
}

// The picture structure of a PICTURE block (and of the Vorbis picture
// field): big-endian type, counted MIME type and description, width,
// height, depth, colours, counted data.
struct PictureFields {
    std::uint32_t type = 3;
    std::string_view mime = "image/png";
    std::string_view description;
    std::uint32_t width = 0, height = 0, depth = 0, colours = 0;
};
inline Bytes picture_structure(const PictureFields& p, const Bytes& data) {
    return be32(p.type) + be32(p.mime.size()) + B(p.mime) + be32(p.description.size()) + B(p.description) +
           be32(p.width) + be32(p.height) + be32(p.depth) + be32(p.colours) + be32(data.size()) + data;
}

}  // namespace tw::testing
