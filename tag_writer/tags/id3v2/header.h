#pragma once

#include <cstdint>
#include <optional>

#include "core/bytes.h"
#include "core/result.h"

namespace tw::id3v2 {

inline constexpr std::size_t kHeaderSize = 10;
// A tag size is a 28-bit synchsafe number.
inline constexpr std::uint32_t kMaxTagSize = (1u << 28) - 1;

struct Header {
    std::uint8_t major = 4;
    std::uint8_t revision = 0;
    std::uint8_t flags = 0;
    std::uint32_t size = 0;  // bytes after the header, footer excluded

    bool has_footer() const { return major == 4 && (flags & 0x10) != 0; }
    // Header, body and footer: the bytes the tag occupies in the file.
    std::uint64_t total_length() const { return kHeaderSize + size + (has_footer() ? kHeaderSize : 0); }
};

// True when the bytes start with "ID3".
bool looks_like_header(ByteView bytes);

// Parses the 10-byte header. Fails on a version other than 2.2 to 2.4 and on a
// size that is not synchsafe: such a tag cannot be replaced safely.
Result<Header> parse_header(ByteView bytes);

std::uint32_t decode_synchsafe(std::uint32_t raw);

// The bytes an old tag leaves to the tag written in its place (`occupied`:
// its own length, or the chunk it fills), so that what follows it keeps its
// offset. Any version, with or without unsynchronisation or an extended
// header, gives its whole length: the new tag is a plain ID3v2.4 tag over the
// same span, and every reader finds the audio where it found it before. A
// tag with a footer gives none: it has no padding, and a tag written after it
// gets the usual padding, as a new tag does.
std::optional<std::uint64_t> reusable_room(const Header& old, std::uint64_t occupied);

}  // namespace tw::id3v2
