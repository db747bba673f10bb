#include "tags/id3v2/header.h"

#include "core/byte_reader.h"
#include "core/messages.h"

namespace tw::id3v2 {

bool looks_like_header(ByteView bytes) { return starts_with(bytes, "ID3"); }

std::uint32_t decode_synchsafe(std::uint32_t raw) {
    return ((raw & 0x7F000000u) >> 3) | ((raw & 0x007F0000u) >> 2) | ((raw & 0x00007F00u) >> 1) | (raw & 0x7Fu);
}

Result<Header> parse_header(ByteView bytes) {
    if (bytes.size() < kHeaderSize || !looks_like_header(bytes)) return fail(kNotATag);
    Header h;
    h.major = bytes[3];
    h.revision = bytes[4];
    h.flags = bytes[5];
    if (h.major < 2 || h.major > 4) return fail(id3v2_unsupported_version(h.major));
    std::uint32_t raw = load_be32(bytes.subspan(6));
    if (raw & 0x80808080u) return fail(kId3v2SizeNotSynchsafe);
    h.size = decode_synchsafe(raw);
    return h;
}

std::optional<std::uint64_t> reusable_room(const Header& old, std::uint64_t occupied) {
    if (old.has_footer() || occupied < old.total_length()) return std::nullopt;
    return occupied;
}

}  // namespace tw::id3v2
