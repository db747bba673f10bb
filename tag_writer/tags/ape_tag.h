#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/byte_source.h"
#include "core/bytes.h"
#include "core/result.h"

namespace tw {

// One item of an APE tag. Text values are UTF-8; a text item holding several
// values separates them with zero bytes, kept here as they are.
// (Members all have initializers, for designated initializers under -Wextra.)
struct ApeItem {
    enum class Kind : std::uint8_t { text = 0, binary = 1, locator = 2 };

    std::string key{};
    Kind kind = Kind::text;
    bool read_only = false;
    Bytes value{};

    bool operator==(const ApeItem&) const = default;
};

// An APEv2 tag (APEv1, version 1000, is read too; it has no header).
struct ApeTag {
    std::uint32_t version = 2000;
    bool read_only = false;
    std::vector<ApeItem> items{};

    bool operator==(const ApeTag&) const = default;
};

// Where a tag sits in a file: from its header (or first item) to the end of its footer.
struct ApeLocation {
    std::uint64_t start = 0;
    std::uint64_t length = 0;

    bool operator==(const ApeLocation&) const = default;
};

// Size of the header and of the footer.
inline constexpr std::size_t kApeFrameSize = 32;

// Finds a tag whose footer ends at `end` (the file size, or the start of a
// trailing ID3v1 record). None when there is no footer there; an error when
// the footer's sizes cannot describe a tag in the bytes before `end`.
Result<std::optional<ApeLocation>> locate_ape_tag(const ByteSource& src, std::uint64_t end);

// Parses a whole tag: its header when it has one, the items, the footer.
Result<ApeTag> parse_ape_tag(ByteView whole_tag);

// Keys are 2..255 printable ASCII characters (0x20..0x7E).
bool is_valid_ape_key(std::string_view key);

// An APEv2 tag with header and footer, whatever `tag.version` says.
Result<Bytes> render_ape_tag(const ApeTag& tag);

}  // namespace tw
