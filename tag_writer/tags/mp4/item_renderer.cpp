#include "tags/mp4/item_renderer.h"

#include <limits>

#include "core/byte_writer.h"
#include "core/messages.h"
#include "core/text.h"
#include "tags/mp4/data_types.h"

namespace tw::mp4 {

namespace {

constexpr std::uint32_t kMaxCode = 0xFFFFFF;

using Encoded = EncodedValue;

Bytes be32_bytes(std::uint32_t v) {
    Bytes out;
    put_be32(out, v);
    return out;
}

// Two's complement in the integer's own width, big-endian.
Result<Bytes> signed_bytes(const SignedInt& v) {
    if (!fits_signed(v.value, v.width)) return fail(write_error(kMp4IntegerTooWide));
    const auto bits = static_cast<std::uint32_t>(v.value);
    Bytes out;
    put_be(out, bits, static_cast<unsigned>(v.width));
    return out;
}

// Unsigned integers take the fewest bytes of the integer widths that hold them.
Bytes fewest_bytes(std::uint32_t v) {
    std::uint8_t width = kIntegerWidths.back();
    for (std::uint8_t w : kIntegerWidths)
        if (fits_unsigned(v, w)) {
            width = w;
            break;
        }
    Bytes out;
    put_be(out, v, width);
    return out;
}

// Code 0 for a picture of no stated format.
Result<std::uint32_t> picture_code(PictureFormat format) {
    if (format == PictureFormat::unspecified) return 0u;
    if (auto code = picture_code_of(format)) return *code;
    return fail(write_error(kMp4UnsupportedPicture));
}

}  // namespace

Result<EncodedValue> encode_value(const DataValue& value) {
    struct Visitor {
        Result<Encoded> operator()(const Utf8Text& v) const { return Encoded{type_code::utf8, to_bytes(v.text)}; }
        Result<Encoded> operator()(const Utf16Text& v) const {
            return Encoded{type_code::utf16, utf8_to_utf16(v.text, true)};
        }
        Result<Encoded> operator()(const SignedInt& v) const {
            return Encoded{type_code::signed_int, TW_TRY(signed_bytes(v))};
        }
        Result<Encoded> operator()(const UnsignedInt& v) const {
            return Encoded{type_code::unsigned_int, fewest_bytes(v.value)};
        }
        Result<Encoded> operator()(const Boolean& v) const {
            return Encoded{type_code::signed_int, be32_bytes(v.value ? 1u : 0u)};
        }
        Result<Encoded> operator()(const Picture& v) const { return Encoded{TW_TRY(picture_code(v.format)), v.bytes}; }
        Result<Encoded> operator()(const OtherData& v) const { return Encoded{v.code, v.bytes}; }
    };
    return std::visit(Visitor{}, value);
}

namespace {

Result<void> append_label(Bytes& out, std::string_view atom_name, std::string_view text) {
    Bytes content(4, 0);  // version and flags
    append(content, text);
    FourCC name{};
    std::copy(atom_name.begin(), atom_name.end(), name.begin());
    append(out, TW_TRY(make_atom(name, content)));
    return {};
}

}  // namespace

Result<Bytes> render_item(const Item& item) {
    if (!item.verbatim.empty()) return item.verbatim;
    Bytes content;
    if (const auto* freeform = std::get_if<FreeformIdent>(&item.identity)) {
        TW_CHECK(append_label(content, "mean", freeform->mean));
        TW_CHECK(append_label(content, "name", freeform->name));
    }
    for (const DataValue& value : item.values) {
        Encoded e = TW_TRY(encode_value(value));
        if (e.code > kMaxCode) return fail(write_error(kMp4CodeTooWide));
        Bytes data;
        put_be32(data, e.code);  // version 0, then the 24-bit code
        put_be32(data, 0);       // locale
        append(data, e.payload);
        append(content, TW_TRY(make_atom(fourcc("data"), data)));
    }
    const FourCC& code =
        std::holds_alternative<FreeformIdent>(item.identity) ? kFreeformCode : std::get<FourCC>(item.identity);
    return make_atom(code, content);
}

Result<Bytes> render_item_list(const ItemList& list) {
    if (list.items.empty()) return Bytes{};
    Bytes content;
    for (const Item& item : list.items) append(content, TW_TRY(render_item(item)));
    return make_atom(fourcc("ilst"), content);
}

}  // namespace tw::mp4
