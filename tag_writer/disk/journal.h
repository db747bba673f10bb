#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/result.h"
#include "disk/file_image.h"
#include "disk/file_source.h"
#include "disk/journal_format.h"
#include "disk/rewrite_io.h"
#include "disk/rewrite_stream.h"

namespace tw {

// Every change made to a track in place goes through a journal: a file that
// says what the change does and holds every byte it cannot take from the
// track itself (journal_format.h), written and flushed before the first
// byte of the track changes, and then named, with its SHA-256, by a mark on
// the track itself (save_mark.h). A run killed half-way (a signal, a
// timeout, a power cut) leaves the mark, and the next run on the track, of
// any user who may write it, finishes the change from where it stopped
// before it does anything else. Only a journal whose sealed bytes match the
// mark is carried out, and only after it was copied into a file of this
// run's own, so no byte that a user who may not write the track put beside
// it can reach the track. Finishing is always possible: moves go chunk by
// chunk, and a chunk that overlaps its own source is copied into the
// journal first.

// One stretch of the journal's data, in the order they are written.
struct JournalData {
    enum class Kind { bytes, track, derived };
    Kind kind = Kind::bytes;
    const Bytes* bytes = nullptr;           // bytes
    std::uint64_t offset = 0;               // track: offset in the track; derived: offset in the range
    std::uint64_t length = 0;               // track and derived
    const DerivedRange* derived = nullptr;  // derived

    std::uint64_t size() const { return kind == Kind::bytes ? bytes->size() : length; }
};

// A change to carry out: the steps (write steps take their bytes from the
// data, at offsets counted from the start of the data) and the data.
struct JournaledChange {
    std::vector<JournalStep> steps;
    std::vector<JournalData> data;
    std::uint64_t new_size = 0;
};

struct JournalSettings {
    // The length of a move chunk: each costs up to four flushes.
    std::uint64_t move_chunk = std::uint64_t{16} << 20;
};

// Whether the track's file system keeps the mark (extended attributes): a
// save in place is made only where it does.
Result<bool> can_mark_track(RewriteIo& io, const FileSource& track);

// Writes the journal, marks the track, carries the change out, flushes the
// track, removes the mark and the journal. Before the track is marked, any
// failure leaves it as it was; after that, a failure leaves the mark for the
// next run and says so.
Result<void> carry_out_journaled(const JournaledChange& change, const FileImage& image, const FileSource& track,
                                 const FileStatus& status, Streamer& streamer, const JournalSettings& settings);

// Finishes a change that a run before this one left half-done on `track`;
// true when there was one. `track` must be locked. The track is opened again
// for writing only when it bears a mark. A mark whose journal this run cannot
// carry out (missing, unreadable, damaged, not the one marked) fails, naming
// the journal, and stays for whoever can.
Result<bool> finish_interrupted_save(const FileSource& track, RewriteIo& io);

// The journal named by the mark of a save left half-done on `track` (held
// locked), without finishing it: for a run that only reads the track. An
// empty name where the mark cannot be read; nullopt where there is none.
Result<std::optional<std::string>> interrupted_save(const FileSource& track, RewriteIo& io);

}  // namespace tw
