// APE tags laid out byte by byte: 32-byte header and footer, items of
// little-endian value size and flags, key, zero, value.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "support/bytes.h"

namespace tw::testing {

inline constexpr std::uint32_t kApeHeaderFlags = 0xA000'0000;  // has a header, is the header
inline constexpr std::uint32_t kApeFooterFlags = 0x8000'0000;  // has a header

// A header or footer; the numbers are written as given, so they may disagree with the data.
inline Bytes ape_frame(std::uint32_t version, std::uint32_t size, std::uint32_t count, std::uint32_t flags) {
    return B("APETAGEX") + le32(version) + le32(size) + le32(count) + le32(flags) + Bytes(8, 0);
}

// `key` is written as given: include the "\0" terminator to get a proper item.
inline Bytes ape_item(std::uint32_t value_size, std::uint32_t flags, std::string_view key, std::string_view value) {
    return le32(value_size) + le32(flags) + B(key) + B(value);
}
// A proper item; flags 0 is a read-write text item.
inline Bytes ape_item(std::uint32_t flags, std::string_view key, std::string_view value) {
    return ape_item(static_cast<std::uint32_t>(value.size()), flags, std::string(key) + '\0', value);
}

// A consistent tag around `items`: header + items + footer, or items + footer.
inline Bytes ape_tag_bytes(const Bytes& items, std::uint32_t count, bool with_header, std::uint32_t version = 2000) {
    const auto size = static_cast<std::uint32_t>(items.size() + 32);
    const Bytes footer = ape_frame(version, size, count, with_header ? kApeFooterFlags : 0);
    if (!with_header) return items + footer;
    return ape_frame(version, size, count, kApeHeaderFlags) + items + footer;
}
// A tag with header of text items (flags 0, or 1 for read-only ones).
struct ApeText {
    std::string_view key;
    std::string_view value;
    bool read_only = false;
};
inline Bytes ape_text_tag(std::initializer_list<ApeText> items) {
    Bytes body;
    for (const auto& i : items) body = body + ape_item(i.read_only ? 1u : 0u, i.key, i.value);
    return ape_tag_bytes(body, static_cast<std::uint32_t>(items.size()), true);
}

}  // namespace tw::testing
