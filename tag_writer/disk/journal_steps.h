#pragma once

#include <functional>

#include "core/result.h"
#include "core/sha256.h"
#include "disk/journal_format.h"
#include "disk/rewrite_stream.h"

namespace tw {

// Records how far the steps got, and the digest of what the slot holds,
// where the next run finds it (the save mark), durably, before the next
// byte of the track changes.
using ProgressRecorder = std::function<Result<void>(const JournalProgress&, const Sha256Digest& slot)>;

// Carries out the steps of a journal on the track from a given point, and
// flushes the track. Writes and length changes can be carried out again
// without harm; a move cannot, so each chunk of one is recorded once done,
// and a chunk that overlaps its own source is first copied into the slot.
class StepRunner {
public:
    StepRunner(Streamer& streamer, int journal, int track, const JournalHeader& header, JournalProgress progress,
               ProgressRecorder record);

    Result<void> run();
    const JournalProgress& progress() const { return progress_; }

private:
    Result<void> move(std::uint64_t s, const JournalStep& step);
    Result<void> record(JournalProgress next, const Sha256Digest& slot);

    Streamer& streamer_;
    RewriteIo& io_;
    const int journal_;
    const int track_;
    const JournalHeader& header_;
    JournalProgress progress_;
    ProgressRecorder record_;
};

}  // namespace tw
