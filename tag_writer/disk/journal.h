#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/byte_source.h"
#include "core/result.h"
#include "disk/file_image.h"
#include "disk/journal_format.h"
#include "disk/rewrite_io.h"
#include "disk/rewrite_stream.h"

namespace tw {

// Every change made to a track in place goes through a journal: a file that
// says what the change does and holds every byte it cannot take from the
// track itself, written and flushed before the first byte of the track
// changes. A run killed half-way (a signal, a timeout, a power cut) leaves
// the journal, and the next run on the track finishes the change from where
// it stopped before it does anything else. Finishing is always possible:
// moves go chunk by chunk, and a chunk that overlaps its own source is
// copied into the journal first.
//
// The journal is named from the track's device and inode, so that a run
// reaching the track by any of its names finds it: ".corvid-journal-D-I"
// beside the track where its folder takes new files, else
// "journal-D-I" in the user's state folder ($XDG_STATE_HOME, or
// ~/.local/state, then "corvid-tag-writer").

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

// Writes the journal, carries the change out, flushes the track and removes
// the journal. Before the track changes, any failure leaves it as it was
// (the journal removed); after that, a failure leaves the journal for the
// next run and says so.
Result<void> carry_out_journaled(const JournaledChange& change, const FileImage& image, const FileSource& track,
                                 const FileStatus& status, Streamer& streamer, const JournalSettings& settings);

// Finishes a change that a run before this one left half-done on `track`,
// found by the journal's name; true when there was one. `track` must be
// locked. The track is opened again for writing only when a journal is found.
Result<bool> finish_interrupted_save(const FileSource& track, RewriteIo& io);

// Whether a change that a run before this one left half-done on `track`
// (held locked) waits to be finished, without finishing it: for a run that
// only reads the track. A journal this user may not open counts as one.
Result<bool> has_interrupted_save(const FileSource& track, RewriteIo& io);

// The places a track's journal may be, beside it first. Exposed for tests.
std::vector<std::string> journal_paths(RewriteIo& io, const std::string& track_path, const FileStatus& status);

}  // namespace tw
