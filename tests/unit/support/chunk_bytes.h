// RIFF (WAV) and IFF (AIFF) chunks laid out byte by byte: an identifier, the
// size of the content (little-endian in RIFF, big-endian in IFF), the
// content and a pad byte after an odd size.
#pragma once

#include <initializer_list>
#include <string_view>

#include "support/bytes.h"

namespace tw::testing {

// A RIFF chunk with its pad byte (left out when `pad` is false).
inline Bytes riff_chunk(std::string_view id, const Bytes& content, bool pad = true) {
    Bytes out = B(id) + le32(content.size()) + content;
    if (pad && content.size() % 2 != 0) out.push_back(0);
    return out;
}
inline Bytes riff_chunk(std::string_view id, std::string_view content, bool pad = true) {
    return riff_chunk(id, B(content), pad);
}
// "RIFF", the size of the rest (the file length minus 8), "WAVE", the chunks.
inline Bytes wav(std::initializer_list<Bytes> chunks) {
    const Bytes body = concat(chunks);
    return B("RIFF") + le32(body.size() + 4) + B("WAVE") + body;
}
// A LIST chunk of type INFO holding the given field chunks.
inline Bytes info_list(std::initializer_list<Bytes> fields) { return riff_chunk("LIST", B("INFO") + concat(fields)); }

inline Bytes iff_chunk(std::string_view id, const Bytes& content) {
    Bytes out = B(id) + be32(content.size()) + content;
    if (content.size() % 2 != 0) out.push_back(0);
    return out;
}
inline Bytes form(std::string_view type, std::initializer_list<Bytes> chunks) {
    const Bytes body = concat(chunks);
    return B("FORM") + be32(body.size() + 4) + B(type) + body;
}

}  // namespace tw::testing
