#include "tags/mp4/item_parser.h"

#include <algorithm>
#include <optional>

#include "core/byte_reader.h"
#include "tags/mp4/data_types.h"
#include "tags/mp4/genre_conversion.h"
#include "tags/mp4/item_renderer.h"

namespace tw::mp4 {

namespace {

struct RawValue {
    std::uint32_t code = 0;
    ByteView payload;
};

// What one item atom holds, before its values are given their kinds.
struct RawItem {
    std::optional<std::string> mean;
    std::optional<std::string> name;
    std::vector<RawValue> values;
    bool exact = true;  // the model can write these bytes back unchanged
};

constexpr FourCC kMean = fourcc("mean");
constexpr FourCC kName = fourcc("name");
constexpr FourCC kData = fourcc("data");

// Content of a "mean" or "name" atom: four bytes of version and flags, then the text.
std::optional<std::string> label_text(ByteView content, bool& exact) {
    ByteReader r(content);
    auto flags = r.be32();
    if (!flags) return std::nullopt;
    if (*flags != 0) exact = false;
    return to_string(r.rest());
}

// Content of a "data" atom: version, 24-bit type code, four bytes of locale, payload.
std::optional<RawValue> data_value(ByteView content, bool& exact) {
    ByteReader r(content);
    auto version = r.u8();
    auto code = r.be24();
    auto locale = r.be32();
    if (!version || !code || !locale) return std::nullopt;
    if (*version != 0 || *locale != 0) exact = false;
    return RawValue{*code, r.rest()};
}

RawItem read_raw_item(ByteView atom, const AtomHeader& header) {
    RawItem item;
    const bool freeform = header.is(kFreeformCode);
    if (header.form != AtomHeader::SizeForm::compact) item.exact = false;
    auto children = child_atoms(atom, header.header_size(), atom.size());
    if (!children) {
        item.exact = false;
        return item;
    }
    std::uint64_t covered = header.header_size();
    for (const AtomHeader& child : *children) {
        covered = child.end();
        if (child.form != AtomHeader::SizeForm::compact) item.exact = false;
        ByteView content = atom.subspan(static_cast<std::size_t>(child.content_offset()),
                                        static_cast<std::size_t>(child.size - child.header_size()));
        if (freeform && child.is(kMean) && !item.mean) {
            if (item.name || !item.values.empty()) item.exact = false;
            item.mean = label_text(content, item.exact);
            if (!item.mean) item.exact = false;
        } else if (freeform && child.is(kName) && !item.name) {
            if (!item.mean || !item.values.empty()) item.exact = false;
            item.name = label_text(content, item.exact);
            if (!item.name) item.exact = false;
        } else if (child.is(kData)) {
            if (auto value = data_value(content, item.exact)) {
                item.values.push_back(*value);
            } else {
                item.exact = false;
            }
        } else {
            item.exact = false;
        }
    }
    if (covered != atom.size()) item.exact = false;  // a tail too short to be an atom
    if (freeform && (!item.mean || !item.name)) item.exact = false;
    return item;
}

std::int32_t sign_extend(ByteView b) {
    std::uint32_t v = 0;
    for (std::uint8_t byte : b) v = (v << 8) | byte;
    const unsigned bits = static_cast<unsigned>(b.size()) * 8;
    if (bits < 32 && (v >> (bits - 1)) != 0) v |= ~std::uint32_t{0} << bits;
    return static_cast<std::int32_t>(v);
}

std::uint32_t unsigned_value(ByteView b) {
    std::uint32_t v = 0;
    for (std::uint8_t byte : b) v = (v << 8) | byte;
    return v;
}

DataValue typed_value(const RawValue& raw) {
    Bytes bytes(raw.payload.begin(), raw.payload.end());
    const std::size_t width = raw.payload.size();
    if (raw.code == type_code::utf8) return Utf8Text{to_string(raw.payload)};
    if (raw.code == type_code::signed_int && is_integer_width(width))
        return SignedInt{sign_extend(raw.payload), static_cast<std::uint8_t>(width)};
    if (raw.code == type_code::unsigned_int && is_integer_width(width)) return UnsignedInt{unsigned_value(raw.payload)};
    if (auto format = picture_format_of(raw.code)) return Picture{*format, std::move(bytes)};
    return OtherData{raw.code, std::move(bytes)};
}

// The value as a kind, when writing that kind gives back the very bytes read
// (an unsigned integer in more bytes than it needs would not); otherwise the
// code and payload as read. Either way a save writes the data atom unchanged.
// Text, pictures and other data always come back as read; integers are checked.
DataValue value_as_read(const RawValue& raw) {
    DataValue typed = typed_value(raw);
    if (!std::holds_alternative<SignedInt>(typed) && !std::holds_alternative<UnsignedInt>(typed)) return typed;
    auto encoded = encode_value(typed);
    const bool same =
        encoded && encoded->code == raw.code &&
        std::equal(encoded->payload.begin(), encoded->payload.end(), raw.payload.begin(), raw.payload.end());
    if (same) return typed;
    return OtherData{raw.code, Bytes(raw.payload.begin(), raw.payload.end())};
}

}  // namespace

ItemList parse_item_list(ByteView ilst_content) {
    ItemList list;
    std::uint64_t at = 0;
    while (ilst_content.size() - at >= 8) {
        auto header = parse_atom_header(ilst_content, at, ilst_content.size());
        if (!header) break;  // the rest cannot be split into items
        at = header->end();
        ByteView atom =
            ilst_content.subspan(static_cast<std::size_t>(header->offset), static_cast<std::size_t>(header->size));
        AtomHeader local = *header;
        local.offset = 0;
        RawItem raw = read_raw_item(atom, local);

        if (local.is(kNumericGenreCode)) {
            std::vector<ByteView> payloads;
            for (const RawValue& v : raw.values) payloads.push_back(v.payload);
            if (auto genre = convert_numeric_genre(payloads)) list.items.push_back(std::move(*genre));
            continue;
        }

        Item item;
        if (raw.mean && raw.name) {
            item.identity = FreeformIdent{*raw.mean, *raw.name};
        } else {
            item.identity = local.name;
        }
        if (raw.exact) {
            for (const RawValue& v : raw.values) item.values.push_back(value_as_read(v));
        } else {
            item.verbatim.assign(atom.begin(), atom.end());
        }
        list.items.push_back(std::move(item));
    }
    return list;
}

}  // namespace tw::mp4
