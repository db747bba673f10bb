// ID3v2 tags and frames laid out byte by byte, in each version's own way.
#pragma once

#include <string_view>
#include <vector>

#include "support/bytes.h"

namespace tw::testing {

// "ID3", version, revision 0, flags, the synchsafe size of what follows.
inline Bytes id3v2_header(std::uint8_t major, std::uint8_t flags, std::size_t size) {
    return B("ID3") + Bytes{major, 0, flags} + synchsafe(static_cast<std::uint32_t>(size));
}
inline Bytes id3v2_tag(std::uint8_t major, std::uint8_t flags, const Bytes& body) {
    return id3v2_header(major, flags, body.size()) + body;
}
// An ID3v2.4 tag without flags: the frames, then `padding` zero bytes.
inline Bytes id3v24_tag(const std::vector<Bytes>& frames, std::size_t padding = 0) {
    Bytes body;
    for (const auto& f : frames) body = body + f;
    return id3v2_tag(4, 0, body + Bytes(padding, 0));
}

inline Bytes frame24(std::string_view id, const Bytes& body, std::uint16_t flags = 0) {
    return B(id) + synchsafe(static_cast<std::uint32_t>(body.size())) + be16(flags) + body;
}
inline Bytes frame23(std::string_view id, const Bytes& body, std::uint16_t flags = 0) {
    return B(id) + be32(body.size()) + be16(flags) + body;
}
inline Bytes frame22(std::string_view id, const Bytes& body) { return B(id) + be24(body.size()) + body; }

// Frame bodies in UTF-8 (encoding byte 3).
inline Bytes text_body(std::string_view s) { return Bytes{3} + B(s); }
inline Bytes user_text_body(std::string_view description, std::string_view value) {
    return Bytes{3} + B(description) + Bytes{0} + B(value);
}

}  // namespace tw::testing
