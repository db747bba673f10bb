#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/bytes.h"
#include "core/sha256.h"

namespace tw {

// The bytes of a save journal: what an in-place save of a track will do, in
// an order that can be carried out again from any point after a kill.
//
//   [0, 128)          header: the track it belongs to, the lengths, the steps' count
//   [128, data)       the steps, 32 bytes each
//   [data, slot)      the bytes the writes take from the journal
//   [slot, +chunk)    room for the source of one move chunk that overlaps its target
//
// Everything before the slot is sealed: its length and SHA-256 are kept in
// the save mark on the track (save_mark.h), which only a user who may write
// the track can set. A journal is carried out only when those match, so
// nothing that another user puts at a journal's name, and no older or
// damaged journal, ever reaches the track.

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
    std::uint64_t slot_offset = 0;  // where the slot starts: the end of the sealed bytes
    std::vector<JournalStep> steps;

    bool operator==(const JournalHeader&) const = default;

    bool has_moves() const;
    // The journal's whole length: the sealed bytes, and the slot where a move needs one.
    std::uint64_t journal_length() const { return slot_offset + (has_moves() ? chunk : 0); }
};

inline constexpr std::uint64_t kJournalStepsOffset = 128;
inline constexpr std::uint64_t kJournalStepSize = 32;

// The header and the steps, from offset 0 to data_offset.
Bytes encode_journal_header(const JournalHeader& header);
// The length of the header and steps that start with `first` (at least
// kJournalStepsOffset bytes); nullopt when they are not a header of this format.
std::optional<std::uint64_t> journal_header_length(ByteView first);
// nullopt when the bytes are not a whole header of this format, or when its
// numbers do not fit together: every step within the track's two lengths
// and the journal's data, lengths and chunk counts within sane bounds.
std::optional<JournalHeader> decode_journal_header(ByteView bytes);
// Where the header and steps end: the smallest data_offset for `step_count` steps.
std::uint64_t journal_steps_end(std::uint64_t step_count);

// How far the steps got: every step before `step` is done, and the chunks
// of step `step` before `chunk`. `slot_holds_chunk`: the slot holds the
// source of that chunk, whose move may have begun.
struct JournalProgress {
    std::uint64_t step = 0;
    std::uint64_t chunk = 0;
    bool slot_holds_chunk = false;

    bool operator==(const JournalProgress&) const = default;
};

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
