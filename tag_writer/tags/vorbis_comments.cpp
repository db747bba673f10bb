#include "tags/vorbis_comments.h"

#include <algorithm>
#include <limits>
#include <optional>

#include "core/base64.h"
#include "core/byte_reader.h"
#include "core/byte_writer.h"
#include "core/messages.h"
#include "core/text.h"
#include "tags/flac_picture.h"

namespace tw {

namespace {

constexpr std::uint64_t kMaxLength = std::numeric_limits<std::uint32_t>::max();

Result<void> put_counted(Bytes& out, std::string_view a, std::string_view b = {}, std::string_view c = {}) {
    const std::uint64_t n = std::uint64_t{a.size()} + b.size() + c.size();
    if (n > kMaxLength) return fail(kTooMuchData);
    put_le32(out, static_cast<std::uint32_t>(n));
    append(out, a);
    append(out, b);
    append(out, c);
    return {};
}

std::optional<Bytes> picture_from_field(const std::string& value) {
    auto decoded = base64_decode(value);
    if (!decoded || !parse_flac_picture(*decoded)) return std::nullopt;
    return decoded;
}

}  // namespace

Result<VorbisComments> parse_comment_body(ByteView body) {
    ByteReader r(body);
    VorbisComments block;
    const std::uint32_t vendor_length = TW_TRY(r.le32());
    block.vendor = TW_TRY(r.text(vendor_length));
    auto count = r.le32();
    if (!count) return block;
    for (std::uint32_t i = 0; i < *count; ++i) {
        auto length = r.le32();
        if (!length) break;
        auto field = r.text(*length);
        if (!field) break;
        const auto equals = field->find('=');
        if (equals == std::string::npos) continue;
        block.fields.push_back(VorbisField{field->substr(0, equals), field->substr(equals + 1)});
    }
    return block;
}

std::optional<std::uint64_t> comment_body_extent(ByteView body) {
    ByteReader r(body);
    auto vendor_length = r.le32();
    if (!vendor_length || !r.skip(*vendor_length)) return std::nullopt;
    auto count = r.le32();
    if (!count) return std::nullopt;
    for (std::uint32_t i = 0; i < *count; ++i) {
        auto length = r.le32();
        if (!length || !r.skip(*length)) return std::nullopt;
    }
    return r.position();
}

void extract_picture_fields(VorbisComments& block) {
    // COVERARTMIME fields pair up with COVERART fields in order.
    std::vector<std::string> cover_mimes;
    for (const VorbisField& f : block.fields)
        if (equals_ignoring_ascii_case(f.name, "COVERARTMIME")) cover_mimes.push_back(f.value);

    std::vector<VorbisField> kept;
    std::size_t covers = 0;
    bool any_cover = false;
    for (VorbisField& f : block.fields) {
        if (equals_ignoring_ascii_case(f.name, kPictureFieldName)) {
            if (auto picture = picture_from_field(f.value)) {
                block.pictures.push_back(std::move(*picture));
                continue;
            }
        } else if (equals_ignoring_ascii_case(f.name, "COVERART")) {
            std::string mime = covers < cover_mimes.size() ? cover_mimes[covers] : std::string();
            ++covers;
            auto data = base64_decode(f.value);
            if (data && !data->empty()) {
                auto rendered = render_flac_picture(picture_from_image(std::move(*data), std::move(mime)));
                if (rendered) {
                    block.pictures.push_back(std::move(*rendered));
                    any_cover = true;
                    continue;
                }
            }
        }
        kept.push_back(std::move(f));
    }
    // The MIME types now live in the pictures.
    if (any_cover)
        std::erase_if(kept, [](const VorbisField& f) { return equals_ignoring_ascii_case(f.name, "COVERARTMIME"); });
    block.fields = std::move(kept);
}

Result<Bytes> render_comment_body(std::string_view vendor, const VorbisComments& block, bool pictures_as_fields) {
    Bytes out;
    TW_CHECK(put_counted(out, vendor));
    const std::size_t count_at = out.size();
    put_le32(out, 0);
    std::uint64_t count = 0;
    for (const VorbisField& f : block.fields) {
        if (f.value.empty()) continue;
        TW_CHECK(put_counted(out, f.name, "=", f.value));
        ++count;
    }
    if (pictures_as_fields) {
        for (const Bytes& picture : block.pictures) {
            const std::uint64_t encoded = (std::uint64_t{picture.size()} + 2) / 3 * 4;
            if (encoded + kPictureFieldName.size() + 1 > kMaxLength) return fail(kTooMuchData);
            TW_CHECK(put_counted(out, kPictureFieldName, "=", base64_encode(picture)));
            ++count;
        }
    }
    if (count > kMaxLength) return fail(kTooMuchData);
    Bytes count_bytes;
    put_le32(count_bytes, static_cast<std::uint32_t>(count));
    std::copy(count_bytes.begin(), count_bytes.end(), out.begin() + static_cast<std::ptrdiff_t>(count_at));
    return out;
}

std::string vendor_of_body(ByteView body) {
    ByteReader r(body);
    auto length = r.le32();
    if (!length) return {};
    auto vendor = r.text(*length);
    if (!vendor || !is_valid_utf8(*vendor)) return {};
    return *vendor;
}

void remove_fields_named(VorbisComments& block, std::string_view name) {
    std::erase_if(block.fields, [&](const VorbisField& f) { return equals_ignoring_ascii_case(f.name, name); });
}

void put_field(VorbisComments& block, std::string name, std::string value) {
    remove_fields_named(block, name);
    block.fields.push_back(VorbisField{std::move(name), std::move(value)});
}

}  // namespace tw
