// MP4 atoms laid out byte by byte: a 32-bit size that counts the header, or
// the 64-bit form.
#pragma once

#include <string_view>

#include "support/bytes.h"

namespace tw::testing {

inline Bytes atom(std::string_view name, const Bytes& content) { return be32(content.size() + 8) + B(name) + content; }
inline Bytes extended_atom(std::string_view name, const Bytes& content) {
    return be32(1) + B(name) + be64(content.size() + 16) + content;
}
inline Bytes free_atom(std::size_t size) { return be32(size) + B("free") + Bytes(size - 8, 1); }

// A data atom with an explicit first word (version and type code) and locale.
inline Bytes data_atom(std::uint32_t type_word, const Bytes& payload, std::uint32_t locale = 0) {
    return atom("data", be32(type_word) + be32(locale) + payload);
}
// A data atom of UTF-8 text (type code 1).
inline Bytes text_data_atom(std::string_view text) { return data_atom(1, B(text)); }

}  // namespace tw::testing
