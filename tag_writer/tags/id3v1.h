#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/bytes.h"
#include "core/result.h"

namespace tw {

// The 128-byte record at the very end of a file ("TAG" + fixed-width Latin-1
// fields). Texts are held as UTF-8. A track (ID3v1.1) takes the last two bytes
// of the comment, leaving it 28 wide; track 0 cannot be stored and counts as none.
//
// Every member has an initializer so that designated initializers may leave
// fields out without tripping -Wmissing-field-initializers.
struct Id3v1Tag {
    std::string title{};
    std::string artist{};
    std::string album{};
    std::string year{};
    std::string comment{};
    std::optional<std::uint8_t> track{};
    std::uint8_t genre = 255;  // 255: no genre

    bool operator==(const Id3v1Tag&) const = default;
};

inline constexpr std::size_t kId3v1Size = 128;

// `record` must be exactly the 128 bytes, starting "TAG".
Result<Id3v1Tag> parse_id3v1(ByteView record);

// Nothing worth keeping: every text empty, no track, no genre.
bool is_empty(const Id3v1Tag& tag);

// The 128 bytes for `tag`. Given the record it was read from, only the fields
// whose value changed are rewritten, so the others keep their bytes exactly
// (space or zero padding, bytes after the terminator). Characters beyond
// Latin-1 become '?'; over-long texts are cut to the field width.
Bytes render_id3v1(const Id3v1Tag& tag, std::optional<ByteView> original);

}  // namespace tw
