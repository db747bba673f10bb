#pragma once

#include "core/byte_source.h"
#include "core/result.h"
#include "disk/file_image.h"

namespace tw {

// The one place that writes to a track. Carries out a finished image of the
// track, which `track` holds open for reading and writing:
//  - nothing changed: nothing is written;
//  - same length, kept ranges in place: only the bytes that differ are
//    written, then flushed (put back if a write or the flush fails);
//  - otherwise the new file is built beside the track (the target of a
//    symbolic link; the link stays): a clone of the track with only the
//    changed pieces written where the file system can clone, else the
//    pieces streamed in (kernel copies, bounded chunks, holes kept). It is
//    given the track's owner, extended attributes and permission bits,
//    flushed, and renamed over the track; then the folder is flushed. A save
//    interrupted at any moment leaves the old track or the new one, and no
//    temporary file (it has no name until the rename where the system
//    allows);
//  - where the rename would lose something (more than one hard link, a
//    folder that takes no new file, an owner or attribute this process
//    cannot give): the track is rewritten over itself, space reserved first
//    and bytes moved in an order that reads each before it is overwritten.
//    A failure reported by the system moves everything back; a crash in the
//    middle of this route can leave a mix.
// The track is never created or truncated on opening. After a rename,
// `track` describes the old file, which no name leads to any more.
Result<void> commit_image(const FileImage& image, const FileSource& track);

}  // namespace tw
