#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "tags/mp4/atom.h"

namespace tw {

// Free space in an MP4 file: "free" and "skip" atoms, which readers pass
// over. A writer that resizes one instead of the atoms around it keeps every
// byte behind it in place.
bool is_free_space(const mp4::AtomHeader& atom);

// Back-to-back free atoms, [begin, end) in the buffer their siblings were
// found in; empty (begin == end) when there are none.
struct FreeRun {
    std::uint64_t begin = 0;
    std::uint64_t end = 0;
    std::uint64_t size() const { return end - begin; }
    bool empty() const { return begin == end; }
};

// The free atoms among `siblings` that follow one another from offset `at` on.
FreeRun free_run_from(const std::vector<mp4::AtomHeader>& siblings, std::uint64_t at);
// The free atoms that close the list of `siblings` (an empty run at `end` when
// the last sibling is something else, or there are none).
FreeRun free_run_at_end(const std::vector<mp4::AtomHeader>& siblings, std::uint64_t end);

// How a change that adds `growth` bytes (fewer when negative) is taken up by
// runs of free space of `rooms` bytes, nearest first: by the fewest of them
// whose room, all together, leaves either nothing or enough for one "free"
// atom (8 bytes up to the 32-bit limit of its size). The runs used are
// emptied but the last, which holds what is left. nullopt when no number of
// them does: the bytes behind the change must move.
struct Absorption {
    std::size_t runs = 0;
    std::uint64_t leftover = 0;
};
std::optional<Absorption> absorb_change(std::span<const std::uint64_t> rooms, std::int64_t growth);

}  // namespace tw
