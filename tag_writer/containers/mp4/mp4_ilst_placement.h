#pragma once

#include <cstdint>
#include <optional>

#include "core/bytes.h"
#include "core/result.h"

namespace tw {

// The "moov" atom rebuilt around a new item list.
struct IlstPlacement {
    Bytes moov;
    // Bytes of the old moov from this offset on (relative to the moov) now
    // lie `delta` bytes further on; 0 when every byte outside the item list
    // kept its place.
    std::uint64_t moved_from = 0;
    std::int64_t delta = 0;
};

// Puts a rendered "ilst" (empty: no item list) at moov > udta > meta, creating
// "udta" and "meta" (with its "mdir" handler) when missing, reusing the "free"
// atoms that touch the old "ilst", and growing or shrinking the sizes of
// "meta", "udta" and "moov" in their own header forms. Nothing to do (no item
// list before or after): nullopt. Chunk offsets are not touched here.
Result<std::optional<IlstPlacement>> place_ilst_in_moov(ByteView moov, ByteView ilst);

// The free space left after an item list that shrank by 1 to 7 bytes, too
// little for a "free" atom: the preferred padding of every save.
inline constexpr std::uint64_t kMp4PreferredPadding = 1024;

}  // namespace tw
