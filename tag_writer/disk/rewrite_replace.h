#pragma once

#include <vector>

#include "disk/file_source.h"
#include "disk/rewrite_io.h"
#include "disk/rewrite_plan.h"
#include "disk/rewrite_stream.h"

namespace tw {

enum class ReplaceOutcome {
    replaced,
    cloned,
    // Renaming would lose something (a hard link, the owner, an attribute),
    // or the folder takes no new file: nothing was changed, and the track is
    // to be rewritten in place.
    needs_in_place,
};

// Builds the new file beside the track (the target of a link), starting from
// a clone of the track where the file system can make one, gives it the
// track's owner, extended attributes and permission bits, flushes it and
// renames it over the track. Whatever happens, no new file stays behind
// unless it has become the track.
Result<ReplaceOutcome> replace_by_rename(const FileImage& image, const std::vector<PlacedPiece>& pieces,
                                         const FileSource& track, const FileStatus& status, Streamer& streamer);

}  // namespace tw
