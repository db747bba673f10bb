#include "disk/other_writers.h"

#include <chrono>
#include <thread>

#include "core/messages.h"

namespace tw {

Result<void> refuse_if_written_elsewhere(RewriteIo& io, int fd) {
    constexpr int kLooks = 8;
    constexpr auto kPause = std::chrono::milliseconds(15);
    for (int look = 1;; ++look) {
        if (!io.written_elsewhere(fd)) return {};
        if (look == kLooks) return fail(ErrorKind::track_changed, kTrackBeingWritten);
        std::this_thread::sleep_for(kPause);
    }
}

}  // namespace tw
