#pragma once

#include <string>

#include "core/result.h"
#include "generic/generic_tag.h"

namespace tw {

// Reads the track into a file object: the container comes from the
// extension, the tags from that container's reader. The track is opened for
// reading only and locked against other runs of this program; the file
// object keeps that handle, and so the lock, until it is dropped.
Result<TaggedFile> read_track(const std::string& path);

// Writes every tag of the file object into the track, opened for reading and
// writing (never created or truncated).
Result<void> save_track(const TaggedFile& file, const std::string& path);

}  // namespace tw
