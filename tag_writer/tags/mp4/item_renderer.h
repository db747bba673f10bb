#pragma once

#include "core/bytes.h"
#include "core/result.h"
#include "tags/mp4/item_list.h"

namespace tw::mp4 {

// The whole "ilst" atom holding the items in order; an empty list renders to
// nothing at all, not even the header. Fails on a data type code wider than
// 24 bits, on a picture format that has no code, and on sizes past 32 bits.
Result<Bytes> render_item_list(const ItemList& list);

// A data atom's type code and payload for one value.
struct EncodedValue {
    std::uint32_t code = 0;
    Bytes payload;
    bool operator==(const EncodedValue&) const = default;
};
Result<EncodedValue> encode_value(const DataValue& value);

// One item atom: code (or "----" with "mean" and "name"), then one "data"
// atom per value. A verbatim item is its stored bytes.
Result<Bytes> render_item(const Item& item);

}  // namespace tw::mp4
