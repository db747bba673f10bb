#pragma once

#include "core/result.h"
#include "disk/rewrite_io.h"

namespace tw {

// Fails with kTrackBeingWritten when another program has the file open for
// writing (a download or a rip still going, another tagger in the middle of
// its save), where the system can tell: `fd` must be open read-only and this
// process must hold no descriptor of the file open for writing. Another run
// of this program opens a track for writing for an instant (to see that it
// may) before it waits for the lock: only a writer that stays is refused.
Result<void> refuse_if_written_elsewhere(RewriteIo& io, int fd);

}  // namespace tw
