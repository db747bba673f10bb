#pragma once

#include <vector>

#include "disk/file_source.h"
#include "disk/journal.h"
#include "disk/rewrite_plan.h"
#include "disk/rewrite_stream.h"

namespace tw {

// Rewrites the track over itself, under a journal (disk/journal.h), for when
// renaming a new file over it would lose something. The kept ranges that
// can move directly (their old places in the order of their new ones) move,
// each in the direction that reads every byte before it is overwritten;
// everything else the new file takes from the old one (a range kept twice,
// ranges swapped, bytes derived from the old file) is copied into the
// journal first and written from there, after the moves; then the made
// pieces, then the new length.
Result<void> rewrite_in_place(const FileImage& image, const std::vector<PlacedPiece>& pieces, const FileSource& track,
                              const FileStatus& status, Streamer& streamer, const JournalSettings& settings);

}  // namespace tw
