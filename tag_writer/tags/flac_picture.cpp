#include "tags/flac_picture.h"

#include <limits>

#include "core/byte_reader.h"
#include "core/byte_writer.h"
#include "core/messages.h"

namespace tw {

namespace {

Result<std::string> counted_text(ByteReader& r) {
    const std::uint32_t n = TW_TRY(r.be32());
    return r.text(n);
}

Result<void> put_counted(Bytes& out, ByteView bytes) {
    if (bytes.size() > std::numeric_limits<std::uint32_t>::max()) return fail(kTooMuchData);
    put_be32(out, static_cast<std::uint32_t>(bytes.size()));
    append(out, bytes);
    return {};
}

ByteView view(std::string_view s) { return ByteView(reinterpret_cast<const std::uint8_t*>(s.data()), s.size()); }

struct ImageShape {
    std::uint32_t width = 0, height = 0, depth = 0, colours = 0;
};

// PNG: the IHDR chunk follows the 8-byte signature; PLTE gives the palette.
std::optional<ImageShape> png_shape(ByteView data) {
    if (!starts_with(data, "\x89PNG\r\n\x1a\n") || !has_at(data, 12, "IHDR")) return std::nullopt;
    ByteReader r(data);
    if (!r.seek(16)) return std::nullopt;
    auto width = r.be32(), height = r.be32();
    auto bit_depth = r.u8(), colour_type = r.u8();
    if (!width || !height || !bit_depth || !colour_type) return std::nullopt;
    std::uint32_t channels = 0;
    switch (*colour_type) {
        case 0: channels = 1; break;  // grey
        case 2: channels = 3; break;  // RGB
        case 3: channels = 1; break;  // indexed
        case 4: channels = 2; break;  // grey and alpha
        case 6: channels = 4; break;  // RGBA
        default: return std::nullopt;
    }
    ImageShape shape{*width, *height, channels * *bit_depth, 0};
    if (*colour_type == 3) {
        // Walk the chunks to the palette; its length is three bytes per colour.
        if (!r.seek(8)) return shape;
        while (r.remaining() >= 12) {
            auto length = r.be32();
            auto kind = r.text(4);
            if (!length || !kind) break;
            if (*kind == "PLTE") {
                shape.colours = *length / 3;
                break;
            }
            if (*kind == "IDAT" || !r.skip(std::uint64_t{*length} + 4)) break;
        }
    }
    return shape;
}

// JPEG: the first start-of-frame segment holds precision, size and components.
std::optional<ImageShape> jpeg_shape(ByteView data) {
    if (data.size() < 4 || data[0] != 0xFF || data[1] != 0xD8) return std::nullopt;
    ByteReader r(data);
    if (!r.seek(2)) return std::nullopt;
    while (!r.at_end()) {
        auto lead = r.u8();
        if (!lead || *lead != 0xFF) return std::nullopt;
        auto marker = r.u8();
        while (marker && *marker == 0xFF) marker = r.u8();  // fill bytes
        if (!marker) return std::nullopt;
        const std::uint8_t m = *marker;
        if (m == 0x01 || (m >= 0xD0 && m <= 0xD8)) continue;  // markers without a segment
        auto length = r.be16();
        if (!length || *length < 2) return std::nullopt;
        const bool start_of_frame = m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
        if (start_of_frame) {
            auto precision = r.u8();
            auto height = r.be16();
            auto width = r.be16();
            auto components = r.u8();
            if (!precision || !height || !width || !components) return std::nullopt;
            return ImageShape{*width, *height, std::uint32_t{*precision} * *components, 0};
        }
        if (!r.skip(*length - 2u)) return std::nullopt;
    }
    return std::nullopt;
}

std::string guess_mime(ByteView data) {
    if (starts_with(data, "\x89PNG\r\n\x1a\n")) return "image/png";
    if (data.size() >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) return "image/jpeg";
    if (starts_with(data, "GIF87a") || starts_with(data, "GIF89a")) return "image/gif";
    if (starts_with(data, "BM")) return "image/bmp";
    return "";
}

}  // namespace

Result<FlacPicture> parse_flac_picture(ByteView bytes) {
    auto parsed = [&]() -> Result<FlacPicture> {
        ByteReader r(bytes);
        FlacPicture p;
        p.type = TW_TRY(r.be32());
        p.mime = TW_TRY(counted_text(r));
        p.description = TW_TRY(counted_text(r));
        p.width = TW_TRY(r.be32());
        p.height = TW_TRY(r.be32());
        p.depth = TW_TRY(r.be32());
        p.colours = TW_TRY(r.be32());
        const std::uint32_t n = TW_TRY(r.be32());
        ByteView data = TW_TRY(r.bytes(n));
        p.data.assign(data.begin(), data.end());
        return p;
    }();
    if (!parsed) return fail(kInvalidPicture);
    return parsed;
}

Result<Bytes> render_flac_picture(const FlacPicture& p) {
    Bytes out;
    put_be32(out, p.type);
    TW_CHECK(put_counted(out, view(p.mime)));
    TW_CHECK(put_counted(out, view(p.description)));
    put_be32(out, p.width);
    put_be32(out, p.height);
    put_be32(out, p.depth);
    put_be32(out, p.colours);
    TW_CHECK(put_counted(out, p.data));
    return out;
}

FlacPicture picture_from_image(Bytes data, std::string mime) {
    FlacPicture p;
    p.type = 3;  // the field held an album cover
    p.mime = mime.empty() ? guess_mime(data) : std::move(mime);
    auto shape = png_shape(data);
    if (!shape) shape = jpeg_shape(data);
    if (shape) {
        p.width = shape->width;
        p.height = shape->height;
        p.depth = shape->depth;
        p.colours = shape->colours;
    }
    p.data = std::move(data);
    return p;
}

}  // namespace tw
