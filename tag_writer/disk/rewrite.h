#pragma once

#include <optional>
#include <string>

#include "core/result.h"
#include "disk/file_image.h"
#include "disk/file_source.h"

namespace tw {

// The one place that writes to a track. Carries out a finished image of the
// track, which `track` holds open for reading and writing:
//  - nothing changed: nothing is written;
//  - first, the track must still be the file that was read (same file under
//    the path, same size, same modification and change times): another
//    program's write since then fails the save, track unchanged;
//  - every kept range stays where it was (a tag that fits its room, a tag
//    at the end): only the bytes that differ are written, and the length,
//    in place under a journal (disk/journal.h);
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
//    cannot give): the track is rewritten over itself under a journal.
// A save in place is made only where the track's file system keeps extended
// attributes (the mark that names its journal); elsewhere the rename is the
// only route, and a track it cannot replace is refused (kNoSafeSave).
// A save in place that is interrupted leaves its journal; the next run
// finishes it (finish_interrupted_save) before it reads the track.
// The track is never created or truncated on opening. After a rename,
// `track` describes the old file, which no name leads to any more.
Result<void> commit_image(const FileImage& image, const FileSource& track);

// Fails with kTrackBeingWritten when another program has the track open for
// writing (a download or a rip still going), where the system can tell.
// `track` must be read-only, and no handle of this run open for writing.
Result<void> refuse_if_written_elsewhere(const FileSource& track);

// Finishes a save in place that an earlier run left half-done on `track`
// (held locked); true when there was one. Run before the track is read.
Result<bool> finish_interrupted_save(const FileSource& track);

// The journal of such a save, where one waits on `track` (held locked), left
// as it is; empty where the mark that names it cannot be read.
Result<std::optional<std::string>> interrupted_save(const FileSource& track);

}  // namespace tw
