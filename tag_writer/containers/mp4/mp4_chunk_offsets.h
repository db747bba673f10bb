#pragma once

#include <cstdint>

#include "core/bytes.h"
#include "core/result.h"

namespace tw {

// When the bytes of an MP4 file from `from` on move by `delta`, the absolute
// file offsets that point at them must move too. Each function edits one
// top-level atom held in memory (header included) and returns whether it
// changed anything. Offsets before `from` stay. An offset that would leave
// its field's range fails the save.
struct OffsetShift {
    std::uint64_t from = 0;
    std::int64_t delta = 0;
};

// Every "stco" (32-bit) and "co64" (64-bit) entry in the sample tables of "moov".
Result<bool> shift_chunk_offsets(Bytes& moov, OffsetShift shift);

// The base data offset of every "tfhd" of a "moof" that states one (flag bit 0).
Result<bool> shift_fragment_offsets(Bytes& moof, OffsetShift shift);

// The fragment offsets of every "tfra" of an "mfra" (the index of a fragmented
// file, which points at its "moof" atoms).
Result<bool> shift_random_access_offsets(Bytes& mfra, OffsetShift shift);

}  // namespace tw
