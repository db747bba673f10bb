#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "core/bytes.h"

namespace tw {

// The writing side of ByteReader: integers in a given byte order, appended to
// a byte buffer (put_*) or stored over bytes already there (store_*). Every
// multi-byte field a writer makes goes through these, so no writer shifts
// bytes by hand. Stores write into a span the caller has sized: it must hold
// at least the field's width.

// Big-endian, the low `width` bytes of `v` (width 1 to 8).
inline void put_be(Bytes& out, std::uint64_t v, unsigned width) {
    for (unsigned i = width; i > 0; --i) out.push_back(static_cast<std::uint8_t>(v >> (8 * (i - 1))));
}
// Little-endian, the low `width` bytes of `v` (width 1 to 8).
inline void put_le(Bytes& out, std::uint64_t v, unsigned width) {
    for (unsigned i = 0; i < width; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

inline void put_be16(Bytes& out, std::uint16_t v) { put_be(out, v, 2); }
inline void put_le16(Bytes& out, std::uint16_t v) { put_le(out, v, 2); }
inline void put_be24(Bytes& out, std::uint32_t v) { put_be(out, v, 3); }  // v < 2^24
inline void put_be32(Bytes& out, std::uint32_t v) { put_be(out, v, 4); }
inline void put_le32(Bytes& out, std::uint32_t v) { put_le(out, v, 4); }
inline void put_be64(Bytes& out, std::uint64_t v) { put_be(out, v, 8); }
inline void put_le64(Bytes& out, std::uint64_t v) { put_le(out, v, 8); }

// A 28-bit value as four bytes of seven bits each, high bits first: the
// "synchsafe" integers of ID3v2, whose bytes never have the top bit set.
inline void put_synchsafe(Bytes& out, std::uint32_t value) {  // value < 2^28
    for (unsigned shift = 21;; shift -= 7) {
        out.push_back(static_cast<std::uint8_t>((value >> shift) & 0x7F));
        if (shift == 0) break;
    }
}

// Big-endian, the low `width` bytes of `v` over at[0, width).
inline void store_be(std::span<std::uint8_t> at, std::uint64_t v, unsigned width) {
    for (unsigned i = 0; i < width; ++i) at[i] = static_cast<std::uint8_t>(v >> (8 * (width - 1 - i)));
}
inline void store_be32(std::span<std::uint8_t> at, std::uint32_t v) { store_be(at, v, 4); }
inline void store_le32(std::span<std::uint8_t> at, std::uint32_t v) {
    for (unsigned i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

}  // namespace tw
