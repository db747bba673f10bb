#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/bytes.h"
#include "tags/mp4/atom.h"

namespace tw::mp4 {

// A freeform item's identity: mean and name, compared byte for byte.
struct FreeformIdent {
    std::string mean;
    std::string name;
    bool operator==(const FreeformIdent&) const = default;
};

// An item is identified by its four-byte code, or, for "----" items, by its
// mean and name. Identities of different kinds are never equal.
using Identity = std::variant<FourCC, FreeformIdent>;

// The freeform identity under the mean "com.apple.iTunes".
Identity mp4_freeform_ident(std::string_view name);

inline constexpr FourCC kFreeformCode = fourcc("----");

// The kinds of value a data atom holds.
struct Utf8Text {
    std::string text;  // the bytes as stored, not checked to be UTF-8
    bool operator==(const Utf8Text&) const = default;
};
struct Utf16Text {
    std::string text;  // UTF-8 here; stored as big-endian UTF-16
    bool operator==(const Utf16Text&) const = default;
};
// A signed integer stored big-endian in `width` bytes (one of kIntegerWidths,
// data_types.h); the value must fit that width. Readers expect some items in
// a fixed width: "tmpo" in two bytes (tempo.h), flags such as "cpil" and
// "stik" in one.
struct SignedInt {
    std::int32_t value = 0;
    std::uint8_t width = 4;
    bool operator==(const SignedInt&) const = default;
};
struct UnsignedInt {
    std::uint32_t value = 0;
    bool operator==(const UnsignedInt&) const = default;
};
struct Boolean {
    bool value = false;
    bool operator==(const Boolean&) const = default;
};
// Each format that has a data type code; TIFF has none and cannot be written.
enum class PictureFormat { unspecified, jpeg, png, gif, bmp, tiff };
struct Picture {
    PictureFormat format = PictureFormat::unspecified;
    Bytes bytes;
    bool operator==(const Picture&) const = default;
};
// Any other value: its data type code and payload, kept as read.
struct OtherData {
    std::uint32_t code = 0;
    Bytes bytes;
    bool operator==(const OtherData&) const = default;
};
using DataValue = std::variant<Utf8Text, Utf16Text, SignedInt, UnsignedInt, Boolean, Picture, OtherData>;

struct Item {
    Identity identity;
    std::vector<DataValue> values;
    // When not empty: the whole item atom as read, written back unchanged.
    // Items whose layout the model cannot express exactly (extra child atoms,
    // non-zero flags or locale, a damaged data atom) are held this way so a
    // save never loses them.
    Bytes verbatim;

    bool operator==(const Item&) const = default;
};

// The items of an "ilst" atom in the order they are written.
struct ItemList {
    std::vector<Item> items;
    bool operator==(const ItemList&) const = default;
};

// Removes every item of the identity; the others keep their order, so two
// values of one field never swap.
void remove_items(ItemList& list, const Identity& identity);

// Removes the items of the new item's identity, then appends it.
void put_in(ItemList& list, Item item);

}  // namespace tw::mp4
