#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/bytes.h"

namespace tw {

// The bytes of a save journal: what an in-place save of a track will do, in
// an order that can be carried out again from any point after a kill.
//
//   [0, 512)     header: the track it belongs to, the lengths, the steps' count
//   [512, 1536)  two progress records, written in turn; the newer valid one counts
//   [1536, ...)  the steps, 32 bytes each
//   data         the bytes the writes take from the journal
//   slot         room for the source of one move chunk that overlaps its target
//
// A journal without a valid progress record was never sealed: the track had
// not been touched yet and the journal is void.

struct JournalStep {
    enum class Kind : std::uint8_t {
        move = 1,        // `length` bytes of the track from `from` to `to`, in chunks
        write = 2,       // `length` bytes of the journal's data at `from` to the track at `to`
        set_length = 3,  // the track cut or grown to `length`
    };
    Kind kind = Kind::write;
    std::uint64_t from = 0;
    std::uint64_t to = 0;
    std::uint64_t length = 0;

    bool operator==(const JournalStep&) const = default;
};

struct JournalHeader {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t birth_ns = 0;  // the track's creation time where the system keeps one, else 0
    std::uint64_t old_size = 0;
    std::uint64_t new_size = 0;
    std::uint64_t chunk = 0;        // the length of a move chunk, and of the slot
    std::uint64_t data_offset = 0;  // where the data starts in the journal
    std::uint64_t slot_offset = 0;  // where the slot starts in the journal
    std::vector<JournalStep> steps;

    bool operator==(const JournalHeader&) const = default;
};

// How far the steps got: every step before `step` is done, and the chunks
// of step `step` before `chunk`. `slot_holds_chunk`: the slot holds the
// source of that chunk, whose move may have begun.
struct JournalProgress {
    std::uint64_t sequence = 0;
    std::uint64_t step = 0;
    std::uint64_t chunk = 0;
    bool slot_holds_chunk = false;
    bool finished = false;  // the track is the new one; only the journal remains

    bool operator==(const JournalProgress&) const = default;
};

inline constexpr std::uint64_t kJournalHeaderSize = 512;
inline constexpr std::uint64_t kJournalProgressSize = 512;
inline constexpr std::uint64_t kJournalStepsOffset = kJournalHeaderSize + 2 * kJournalProgressSize;
inline constexpr std::uint64_t kJournalStepSize = 32;

// The header and the steps, from offset 0 to data_offset.
Bytes encode_journal_header(const JournalHeader& header);
// The length of the header and steps that start with `first` (at least
// kJournalStepsOffset bytes); nullopt when they are not a header of this format.
std::optional<std::uint64_t> journal_header_length(ByteView first);
// nullopt when the bytes are not a whole header of this format.
std::optional<JournalHeader> decode_journal_header(ByteView bytes);
// Where the header and steps end: the smallest data_offset for `step_count` steps.
std::uint64_t journal_steps_end(std::uint64_t step_count);

// A progress record, tied to the header it was written under by a checksum
// of the header's bytes.
Bytes encode_journal_progress(const JournalProgress& progress, ByteView header_bytes);
std::optional<JournalProgress> decode_journal_progress(ByteView record, ByteView header_bytes);
// The offset of the record that the progress with `sequence` goes to.
inline std::uint64_t journal_progress_offset(std::uint64_t sequence) {
    return kJournalHeaderSize + (sequence % 2) * kJournalProgressSize;
}

// The chunks a move is carried out in: towards the start front to back,
// towards the end back to front, so that no chunk overwrites a source not
// yet moved.
struct MoveChunk {
    std::uint64_t from = 0;
    std::uint64_t to = 0;
    std::uint64_t length = 0;
    // The chunk's target overlaps its own source: a move cut short can have
    // overwritten source bytes that are still needed.
    bool overlaps() const { return from < to ? to - from < length : from - to < length; }
};
std::uint64_t move_chunk_count(const JournalStep& move, std::uint64_t chunk);
MoveChunk move_chunk_at(const JournalStep& move, std::uint64_t chunk, std::uint64_t index);

}  // namespace tw
