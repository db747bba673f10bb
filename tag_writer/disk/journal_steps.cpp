#include "disk/journal_steps.h"

#include <utility>

#include "core/messages.h"

namespace tw {

StepRunner::StepRunner(Streamer& streamer, int journal, int track, const JournalHeader& header,
                       JournalProgress progress, ProgressRecorder record)
    : streamer_(streamer),
      io_(streamer.io()),
      journal_(journal),
      track_(track),
      header_(header),
      progress_(progress),
      record_(std::move(record)) {}

Result<void> StepRunner::run() {
    for (std::uint64_t s = progress_.step; s < header_.steps.size(); ++s) {
        const JournalStep& step = header_.steps[s];
        switch (step.kind) {
            case JournalStep::Kind::move: TW_CHECK(move(s, step)); break;
            case JournalStep::Kind::write:
                TW_CHECK(streamer_.copy(journal_, header_.data_offset + step.from, track_, step.to, step.length,
                                        Destination::old_bytes));
                break;
            case JournalStep::Kind::set_length: TW_CHECK(io_.truncate(track_, step.length)); break;
        }
    }
    return io_.sync_data(track_);
}

Result<void> StepRunner::record(JournalProgress next, const Sha256Digest& slot) {
    TW_CHECK(record_(next, slot));
    progress_ = next;
    return {};
}

Result<void> StepRunner::move(std::uint64_t s, const JournalStep& step) {
    const std::uint64_t count = move_chunk_count(step, header_.chunk);
    for (std::uint64_t c = s == progress_.step ? progress_.chunk : 0; c < count; ++c) {
        const MoveChunk chunk = move_chunk_at(step, header_.chunk, c);
        if (progress_.slot_holds_chunk && progress_.step == s && progress_.chunk == c) {
            // Begun before: its source may be half overwritten, the slot holds it whole.
            TW_CHECK(
                streamer_.copy(journal_, header_.slot_offset, track_, chunk.to, chunk.length, Destination::old_bytes));
        } else {
            if (chunk.overlaps()) {
                Sha256 hash;
                TW_CHECK(streamer_.hash(track_, chunk.from, chunk.length, hash, kTrackChanged, journal_,
                                        header_.slot_offset));
                TW_CHECK(io_.sync_data(journal_));
                TW_CHECK(record(JournalProgress{s, c, true}, hash.finish()));
            }
            MoveProgress moved;
            TW_CHECK(streamer_.move(track_, chunk.from, chunk.to, chunk.length, moved));
        }
        TW_CHECK(io_.sync_data(track_));
        TW_CHECK(record(JournalProgress{s, c + 1, false}, Sha256Digest{}));
    }
    return {};
}

}  // namespace tw
