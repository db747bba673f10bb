#pragma once

#include <cstdint>
#include <optional>

#include "core/bytes.h"
#include "core/result.h"

namespace tw {

// The "moov" atom rebuilt around a new item list.
struct IlstPlacement {
    Bytes moov;
    // What takes the place of the free atoms right after "moov" in the file,
    // when they took up the change (empty: used up); nullopt when untouched.
    std::optional<Bytes> free_after_moov;
    // Bytes of the old moov from this offset on (relative to the moov) now
    // lie `delta` bytes further on; 0 when every byte behind the moov and
    // its free space kept its place.
    std::uint64_t moved_from = 0;
    std::int64_t delta = 0;
};

// Puts a rendered "ilst" (empty: no item list) at moov > udta > meta, creating
// "udta" and "meta" (with its "mdir" handler) when missing, and growing or
// shrinking the sizes of "meta", "udta" and "moov" in their own header forms.
// Nothing to do (no item list before or after): nullopt. Chunk offsets are
// not touched here.
//
// Free space next to the list takes up the change, so that the audio behind
// it stays where it is: the free atoms around the old "ilst" in "meta", then
// those right after "meta" in "udta", right after "udta" in "moov", and the
// `free_after_moov` bytes of them right after "moov" in the file, nearest
// first and as few as will do (see absorb_change). When none will do, the
// list is followed by kMp4PreferredPadding bytes of free space, so that the
// next edit fits; a removed list leaves none.
Result<std::optional<IlstPlacement>> place_ilst_in_moov(ByteView moov, std::uint64_t free_after_moov, ByteView ilst);

// The free space left after an item list whose change the free space around
// it could not take up.
inline constexpr std::uint64_t kMp4PreferredPadding = 1024;

}  // namespace tw
