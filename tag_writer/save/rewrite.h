#pragma once

#include "core/byte_source.h"
#include "core/result.h"
#include "save/file_image.h"

namespace tw {

// The one place that writes to a track. Carries out a finished image of the
// track, which `track` holds open for reading and writing:
//  - nothing changed: nothing is written;
//  - same length, kept ranges in place: only the bytes that differ are
//    written, then flushed;
//  - otherwise the new file is streamed into a temporary file beside the
//    track (kept ranges copied by the kernel, never loaded whole), flushed,
//    given the track's permission bits and owner, and renamed over the track
//    (over the target of a symbolic link; the link stays). An interrupted
//    save leaves the old track or the new one, never a mix, and no temporary
//    file is left behind.
Result<void> commit_image(const FileImage& image, const FileSource& track);

}  // namespace tw
