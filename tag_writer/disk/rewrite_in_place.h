#pragma once

#include <string>
#include <vector>

#include "core/byte_source.h"
#include "disk/rewrite_plan.h"
#include "disk/rewrite_stream.h"

namespace tw {

// Rewrites the track over itself, for when renaming a new file over it would
// lose something. In this order: stage what cannot be moved safely (and the
// old bytes about to be overwritten) in a nameless scratch file; grow the
// track to its new length and reserve the blocks that will take data; move
// the kept ranges, each in the direction that reads every byte before it is
// overwritten; write the made pieces; cut the track to length; flush. A
// failure on the way moves everything back. `scratch_folders` are tried in
// order for the scratch file.
Result<void> rewrite_in_place(const FileImage& image, const std::vector<PlacedPiece>& pieces,
                              const FileSource& track, const std::vector<std::string>& scratch_folders,
                              Streamer& streamer);

}  // namespace tw
