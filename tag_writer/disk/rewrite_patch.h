#pragma once

#include <vector>

#include "core/byte_source.h"
#include "disk/rewrite_plan.h"
#include "disk/rewrite_stream.h"

namespace tw {

// Writes only the bytes that differ, when the new file has the old length and
// every kept range stays where it was; false (nothing done) otherwise. A
// failed write or flush puts the old bytes back before the error returns.
Result<bool> patch_in_place(const std::vector<PlacedPiece>& pieces, std::uint64_t new_size, const FileSource& track,
                            Streamer& streamer);

}  // namespace tw
