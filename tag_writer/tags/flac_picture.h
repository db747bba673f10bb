#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/bytes.h"
#include "core/result.h"

namespace tw {

// The picture structure of FLAC PICTURE blocks, also carried base64-encoded
// in the METADATA_BLOCK_PICTURE field of Vorbis comments. All numbers are
// big-endian 32-bit.
struct FlacPicture {
    std::uint32_t type = 0;  // 3 = front cover
    std::string mime;
    std::string description;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t depth = 0;    // bits per pixel
    std::uint32_t colours = 0;  // palette size of indexed pictures, else 0
    Bytes data;
};

Result<FlacPicture> parse_flac_picture(ByteView bytes);
Result<Bytes> render_flac_picture(const FlacPicture& picture);

// A picture for bare image data (the old COVERART field): the MIME type given,
// or guessed from the data; size and depth read from PNG and JPEG headers.
FlacPicture picture_from_image(Bytes data, std::string mime);

}  // namespace tw
