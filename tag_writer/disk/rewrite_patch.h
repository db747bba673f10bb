#pragma once

#include <vector>

#include "disk/file_source.h"
#include "disk/journal.h"
#include "disk/rewrite_plan.h"
#include "disk/rewrite_stream.h"

namespace tw {

// True when the new file keeps every range of the old one where it was and
// takes nothing derived from it: only made bytes change, and the length.
bool fits_in_place(const std::vector<PlacedPiece>& pieces);

// Carries out such an image in place, under a journal (disk/journal.h):
// writes the bytes that differ from the track's, and the new length. The
// cost is the tag's bytes, not the audio's.
Result<void> patch_in_place(const std::vector<PlacedPiece>& pieces, const FileImage& image, const FileSource& track,
                            const FileStatus& status, Streamer& streamer, const JournalSettings& settings);

}  // namespace tw
