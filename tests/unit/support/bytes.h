// Byte-building helpers for tests: numbers in each byte order, literals with
// zero bytes inside, joining. They shift by hand and use nothing of the code
// under test, so bytes built here are an independent expectation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "core/bytes.h"

namespace tw::testing {

inline Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The characters of `s` as bytes.
inline Bytes B(std::string_view s) { return Bytes(s.begin(), s.end()); }

// A literal with zero bytes inside, taken whole (without the final NUL).
template <std::size_t N>
Bytes L(const char (&s)[N]) {
    return Bytes(s, s + N - 1);
}

inline Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// `width` bytes of `v`, most significant first.
inline Bytes big_endian(std::uint64_t v, unsigned width) {
    Bytes out(width);
    for (unsigned i = 0; i < width; ++i) out[width - 1 - i] = static_cast<std::uint8_t>(v >> (8 * i));
    return out;
}
// `width` bytes of `v`, least significant first.
inline Bytes little_endian(std::uint64_t v, unsigned width) {
    Bytes out(width);
    for (unsigned i = 0; i < width; ++i) out[i] = static_cast<std::uint8_t>(v >> (8 * i));
    return out;
}
inline Bytes be16(std::uint64_t v) { return big_endian(v, 2); }
inline Bytes be24(std::uint64_t v) { return big_endian(v, 3); }
inline Bytes be32(std::uint64_t v) { return big_endian(v, 4); }
inline Bytes be64(std::uint64_t v) { return big_endian(v, 8); }
inline Bytes le16(std::uint64_t v) { return little_endian(v, 2); }
inline Bytes le32(std::uint64_t v) { return little_endian(v, 4); }

// Four bytes of seven bits each, most significant first (ID3v2 sizes).
inline Bytes synchsafe(std::uint32_t v) {
    return Bytes{static_cast<std::uint8_t>((v >> 21) & 0x7F), static_cast<std::uint8_t>((v >> 14) & 0x7F),
                 static_cast<std::uint8_t>((v >> 7) & 0x7F), static_cast<std::uint8_t>(v & 0x7F)};
}

// `n` bytes that differ from their neighbours, so a misplaced range shows.
inline Bytes pattern(std::size_t n, std::uint8_t seed) {
    Bytes out(n);
    for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<std::uint8_t>(seed + i * 7);
    return out;
}

}  // namespace tw::testing
