#include "disk/journal.h"

#include <algorithm>
#include <cerrno>
#include <optional>
#include <utility>

#include "core/messages.h"
#include "disk/journal_places.h"
#include "disk/journal_steps.h"
#include "disk/other_writers.h"
#include "disk/rewrite_plan.h"
#include "disk/rewrite_temp.h"
#include "disk/save_mark.h"

namespace tw {

namespace {

bool is_unsupported(const Error& error) {
    return is_os_error(error, ENOTSUP) || is_os_error(error, EOPNOTSUPP) || is_os_error(error, ENOSYS);
}

// Sets the mark and flushes it (an attribute is metadata, which a flush of
// the data alone may leave behind).
Result<void> write_mark(RewriteIo& io, int track, const SaveMark& mark) {
    TW_CHECK(io.xattr_set(track, kSaveMarkAttribute, encode_save_mark(mark)));
    return io.sync(track);
}

// The mark on the track; nullopt where there is none or where the file
// system keeps no attributes (no save in place is made there).
Result<std::optional<SaveMark>> read_mark(RewriteIo& io, int track) {
    auto bytes = io.xattr_get(track, kSaveMarkAttribute);
    if (!bytes) {
        if (is_unsupported(bytes.error())) return std::optional<SaveMark>();
        return fail(bytes.error());
    }
    if (!*bytes) return std::optional<SaveMark>();
    auto mark = decode_save_mark(**bytes);
    if (!mark) return fail(kSaveMarkDamaged);
    return mark;
}

// Gives the journal's slot real blocks, so that a full disk stops a save
// before the track is marked rather than half-way through a move. The rest
// of the journal is written, and flushed, before the mark anyway.
Result<void> reserve_slot(RewriteIo& io, Streamer& streamer, int fd, const JournalHeader& header) {
    const std::uint64_t slot = header.journal_length() - header.slot_offset;
    if (slot == 0 || TW_TRY(io.allocate(fd, header.slot_offset, slot))) return {};
    TW_CHECK(io.truncate(fd, header.journal_length()));
    return streamer.write_zeros(fd, header.slot_offset, slot);
}

// Reserves the blocks the track grows by.
Result<void> reserve_growth(RewriteIo& io, Streamer& streamer, int fd, std::uint64_t old_size, std::uint64_t new_size) {
    if (new_size <= old_size) return {};
    if (TW_TRY(io.allocate(fd, old_size, new_size - old_size))) return {};
    TW_CHECK(io.truncate(fd, new_size));
    return streamer.write_zeros(fd, old_size, new_size - old_size);
}

// Writes the data stretches one after another from `at`.
Result<void> write_data(const JournaledChange& change, const FileImage& image, const FileSource& track, int journal,
                        std::uint64_t at, Streamer& streamer) {
    for (const auto& data : change.data) {
        switch (data.kind) {
            case JournalData::Kind::bytes: TW_CHECK(streamer.write(journal, *data.bytes, at)); break;
            case JournalData::Kind::track:
                TW_CHECK(streamer.copy(track.fd(), data.offset, journal, at, data.length, Destination::zeros));
                break;
            case JournalData::Kind::derived:
                TW_CHECK(streamer.copy_derived(*data.derived, image.original(), data.offset, data.length, journal, at));
                break;
        }
        at += data.size();
    }
    return {};
}

// Another program wrote to the track since it was read: its bytes would be
// mixed with this save's. Looked at before the track is marked, and once
// more just before it changes (the mark's flush takes a while), when the
// mark has changed the track's change time but nothing else.
Result<void> check_unchanged(RewriteIo& io, int track, const FileStatus& read, bool marked) {
    const FileStatus now = TW_TRY(io.status(track));
    if (now.size != read.size || now.modified_ns != read.modified_ns ||
        (!marked && now.changed_ns != read.changed_ns)) {
        return fail(ErrorKind::track_changed, kTrackChanged);
    }
    return {};
}

// Takes the mark off a track that this save has not changed; false when it
// stays. The journal goes once the removal is on the disk: a crash before
// may bring the mark back, which then finds its journal and finishes the save.
bool unmark_untouched(RewriteIo& io, int track, const JournalFile& journal) {
    if (!io.xattr_remove(track, kSaveMarkAttribute)) return false;
    if (io.sync(track)) (void)io.remove(journal.path());
    return true;
}

// Carries out the steps of a marked journal from the mark's progress,
// recording each step of a move in the mark; then removes the mark and the
// journal. A failure leaves the mark, and the journal, for the next run.
Result<void> run_marked(RewriteIo& io, Streamer& streamer, const JournalFile& journal, int track,
                        const JournalHeader& header, SaveMark mark) {
    StepRunner runner(streamer, journal.fd(), track, header, mark.progress,
                      [&](const JournalProgress& progress, const Sha256Digest& slot) -> Result<void> {
                          SaveMark next = mark;
                          next.progress = progress;
                          next.slot_digest = slot;
                          TW_CHECK(write_mark(io, track, next));
                          mark = next;
                          return {};
                      });
    if (auto ran = runner.run(); !ran) {
        // The steps can be carried out again from the last progress recorded,
        // as the next run would: once more now, so that a passing failure
        // does not leave the track half-done until then.
        if (auto again = runner.run(); !again) return fail(Error::with_context(kSaveLeftToFinish, ran.error()));
    }
    if (auto removed = io.xattr_remove(track, kSaveMarkAttribute); !removed) {
        return fail(Error::with_context(kSaveLeftToFinish, removed.error()));
    }
    // The track is the new one. Until the mark's removal is on the disk, a
    // crash may bring the mark back, and its journal must still be there:
    // one that stays goes with a later run.
    if (io.sync(track)) (void)io.remove(journal.path());
    return {};
}

// The header of the journal this run wrote or copied, read back from its own file.
Result<JournalHeader> read_header(RewriteIo& io, int fd, std::uint64_t sealed_length, const std::string& name) {
    Bytes first(static_cast<std::size_t>(std::min(sealed_length, kJournalStepsOffset)));
    if (TW_TRY(io.read(fd, first.data(), first.size(), 0)) != first.size()) return fail(journal_damaged_text(name));
    const auto length = journal_header_length(first);
    if (!length || *length > sealed_length) return fail(journal_damaged_text(name));
    Bytes all(static_cast<std::size_t>(*length));
    if (TW_TRY(io.read(fd, all.data(), all.size(), 0)) != all.size()) return fail(journal_damaged_text(name));
    auto header = decode_journal_header(all);
    if (!header || header->slot_offset != sealed_length) return fail(journal_damaged_text(name));
    return *header;
}

// Whether the progress a mark records can be one of this journal's.
bool progress_fits(const JournalHeader& header, const JournalProgress& progress) {
    if (progress.step > header.steps.size()) return false;
    if (progress.step == header.steps.size()) return progress.chunk == 0 && !progress.slot_holds_chunk;
    const JournalStep& step = header.steps[progress.step];
    if (step.kind != JournalStep::Kind::move) return progress.chunk == 0 && !progress.slot_holds_chunk;
    const std::uint64_t count = move_chunk_count(step, header.chunk);
    return progress.slot_holds_chunk ? progress.chunk < count : progress.chunk <= count;
}

// Copies the journal that `mark` names into a new journal of this run's own,
// checking on the way that its sealed bytes, and the slot where it holds a
// chunk, are those the mark's digests name; then points the mark at the
// copy. From here on nothing that anyone else can change is read.
Result<std::pair<JournalFile, JournalHeader>> adopt_journal(RewriteIo& io, Streamer& streamer,
                                                            const std::string& target, const FileStatus& status,
                                                            int track, SaveMark& mark) {
    const std::string& name = mark.journal;
    if (!is_journal_path_of(name, status)) return fail(journal_misnamed_text(name));
    const int fd = TW_TRY([&]() -> Result<int> {
        auto opened = io.open_to_read(name);
        if (!opened) return fail(Error::with_context(journal_unreadable_text(name), opened.error()));
        return *opened;
    }());
    struct Closer {
        RewriteIo& io;
        int fd;
        ~Closer() { io.close(fd); }
    } closer{io, fd};
    const FileStatus found = TW_TRY(io.status(fd));
    if (found.size < mark.sealed_length) return fail(journal_mismatch_text(name));

    JournalFile own = TW_TRY(create_journal(io, target, status));
    auto copied = [&]() -> Result<JournalHeader> {
        Sha256 sealed;
        TW_CHECK(streamer.hash(fd, 0, mark.sealed_length, sealed, journal_mismatch_text(name).c_str(), own.fd(), 0));
        if (sealed.finish() != mark.sealed_digest) return fail(journal_mismatch_text(name));
        JournalHeader header = TW_TRY(read_header(io, own.fd(), mark.sealed_length, name));
        if (header.device != status.device || header.inode != status.inode ||
            (header.birth_ns != 0 && status.birth_ns != 0 && header.birth_ns != status.birth_ns)) {
            return fail(journal_other_file_text(name));
        }
        if (!progress_fits(header, mark.progress)) return fail(kSaveMarkDamaged);
        TW_CHECK(reserve_slot(io, streamer, own.fd(), header));
        if (mark.progress.slot_holds_chunk) {
            const MoveChunk chunk = move_chunk_at(header.steps[mark.progress.step], header.chunk, mark.progress.chunk);
            if (found.size < header.slot_offset + chunk.length) return fail(journal_mismatch_text(name));
            Sha256 slot;
            TW_CHECK(streamer.hash(fd, header.slot_offset, chunk.length, slot, journal_mismatch_text(name).c_str(),
                                   own.fd(), header.slot_offset));
            if (slot.finish() != mark.slot_digest) return fail(journal_mismatch_text(name));
        }
        TW_CHECK(io.sync_data(own.fd()));
        TW_CHECK(io.sync_folder(folder_of(own.path())));
        SaveMark adopted = mark;
        adopted.journal = own.path();
        TW_CHECK(write_mark(io, track, adopted));
        mark = adopted;
        return header;
    }();
    if (!copied) {
        (void)io.remove(own.path());
        return fail(copied.error());
    }
    // The old journal is void now; another user's may stay where this user cannot remove it.
    (void)io.remove(name);
    return std::pair<JournalFile, JournalHeader>(std::move(own), std::move(*copied));
}

// A track whose size is outside the two a journal names was changed by
// something else since its save stopped: the steps no longer fit it.
bool size_fits(const JournalHeader& header, const FileStatus& status) {
    return status.size >= std::min(header.old_size, header.new_size) &&
           status.size <= std::max(header.old_size, header.new_size);
}

// Removes what killed runs left beside the track while it bears no mark:
// temporary files of the rename route and journals never marked.
void remove_leftovers(RewriteIo& io, const std::string& target, const FileStatus& status) {
    auto names = io.folder_names_holding(folder_of(target), kTempNameMark);
    if (!names) return;
    remove_stray_temp_files(io, target, *names);
    remove_orphan_journals(io, target, *names, status);
}

}  // namespace

Result<bool> can_mark_track(RewriteIo& io, const FileSource& track) {
    auto present = io.xattr_get(track.fd(), kSaveMarkAttribute);
    if (!present && is_unsupported(present.error())) return false;
    return true;
}

Result<void> carry_out_journaled(const JournaledChange& change, const FileImage& image, const FileSource& track,
                                 const FileStatus& status, Streamer& streamer, const JournalSettings& settings) {
    RewriteIo& io = streamer.io();
    JournalHeader header;
    header.device = status.device;
    header.inode = status.inode;
    header.birth_ns = status.birth_ns;
    header.old_size = status.size;
    header.new_size = change.new_size;
    header.chunk = std::clamp<std::uint64_t>(settings.move_chunk, 1, std::uint64_t{1} << 30);
    header.steps = change.steps;
    header.data_offset = journal_steps_end(header.steps.size());
    std::uint64_t data_length = 0;
    for (const auto& data : change.data) data_length += data.size();
    header.slot_offset = header.data_offset + data_length;
    const Bytes header_bytes = encode_journal_header(header);
    // A journal that the next run would refuse is never written.
    if (decode_journal_header(header_bytes) != header) {
        return fail(Error::with_context(journal_unwritable_text(track.path()), Error(kJournalTooLarge)));
    }

    // The file itself, not a link to it: the journal goes beside the file.
    auto resolved = io.resolve(track.path());
    const std::string target = resolved ? *resolved : track.path();
    JournalFile journal = TW_TRY(create_journal(io, target, status));
    SaveMark mark;
    // Until the track is marked, a failure removes the journal and the track stays as it was.
    auto written = [&]() -> Result<void> {
        TW_CHECK(reserve_slot(io, streamer, journal.fd(), header));
        TW_CHECK(io.write(journal.fd(), header_bytes.data(), header_bytes.size(), 0));
        TW_CHECK(write_data(change, image, track, journal.fd(), header.data_offset, streamer));
        // What the file holds now, read back: only this run may write it.
        Sha256 sealed;
        TW_CHECK(streamer.hash(journal.fd(), 0, header.slot_offset, sealed, kTrackChanged));
        mark = SaveMark{journal.path(), header.slot_offset, sealed.finish(), JournalProgress{}, Sha256Digest{}};
        TW_CHECK(io.sync_data(journal.fd()));
        return io.sync_folder(folder_of(journal.path()));
    }();
    if (!written) {
        (void)io.remove(journal.path());
        return fail(Error::with_context(journal_unwritable_text(track.path()), written.error()));
    }
    if (auto unchanged = check_unchanged(io, track.fd(), status, false); !unchanged) {
        (void)io.remove(journal.path());
        return fail(unchanged.error());
    }
    if (auto marked = io.xattr_set(track.fd(), kSaveMarkAttribute, encode_save_mark(mark)); !marked) {
        (void)io.remove(journal.path());
        return fail(Error::with_context(journal_unwritable_text(track.path()), marked.error()));
    }
    if (auto flushed = io.sync(track.fd()); !flushed) {
        if (!unmark_untouched(io, track.fd(), journal)) {
            return fail(Error::with_context(kSaveLeftToFinish, flushed.error()));
        }
        return fail(Error::with_context(journal_unwritable_text(track.path()), flushed.error()));
    }
    // A track read through a read-only handle is opened for writing now, once
    // no other program holds it open for writing (another tagger in the middle
    // of its own save, whose writes would land among these); then the last
    // look at its size and times before the first byte changes.
    std::optional<FileSource> opened;
    auto ready = [&]() -> Result<void> {
        if (!track.writable()) {
            TW_CHECK(refuse_if_written_elsewhere(io, track.fd()));
            opened.emplace(TW_TRY(track.open_again(FileSource::Mode::read_write)));
        }
        return check_unchanged(io, opened ? opened->fd() : track.fd(), status, true);
    }();
    if (!ready) {
        if (!unmark_untouched(io, track.fd(), journal)) {
            return fail(Error::with_context(kSaveLeftToFinish, ready.error()));
        }
        return fail(ready.error());
    }
    const int fd = opened ? opened->fd() : track.fd();
    // A full disk stops the save here, with nothing of the old content moved.
    if (auto reserved = reserve_growth(io, streamer, fd, status.size, change.new_size); !reserved) {
        if (io.truncate(fd, status.size) && io.sync_data(fd) && unmark_untouched(io, fd, journal)) {
            return fail(reserved.error());
        }
        return fail(Error::with_context(kSaveLeftToFinish, reserved.error()));
    }
    return run_marked(io, streamer, journal, fd, header, mark);
}

Result<bool> finish_interrupted_save(const FileSource& track, RewriteIo& io) {
    const FileStatus status = TW_TRY(io.status(track.fd()));
    auto resolved = io.resolve(track.path());
    const std::string target = resolved ? *resolved : track.path();
    auto fail_here = [&](const Error& e) { return fail(Error::with_context(unfinished_save_text(track.path()), e)); };
    auto marked = read_mark(io, track.fd());
    if (!marked) return fail_here(marked.error());
    if (!*marked) {
        if (auto earlier = earlier_versions_journal(target, status))
            return fail_here(Error(earlier_journal_text(*earlier)));
        if (resolved) remove_leftovers(io, target, status);
        return false;
    }
    SaveMark mark = **marked;
    auto finished = [&]() -> Result<void> {
        auto writable = TW_TRY(track.open_again(FileSource::Mode::read_write));
        Streamer streamer(io, std::size_t{1} << 20);
        auto [journal, header] = TW_TRY(adopt_journal(io, streamer, target, status, writable.fd(), mark));
        if (!size_fits(header, status)) return fail(kTrackChangedSinceInterrupted);
        return run_marked(io, streamer, journal, writable.fd(), header, mark);
    }();
    if (!finished) return fail_here(finished.error());
    if (resolved) remove_leftovers(io, target, status);
    return true;
}

Result<std::optional<std::string>> interrupted_save(const FileSource& track, RewriteIo& io) {
    auto bytes = io.xattr_get(track.fd(), kSaveMarkAttribute);
    if (!bytes && !is_unsupported(bytes.error())) return fail(bytes.error());
    if (bytes && *bytes) {
        auto mark = decode_save_mark(**bytes);
        return std::optional<std::string>(mark ? mark->journal : std::string());
    }
    auto resolved = io.resolve(track.path());
    const FileStatus status = TW_TRY(io.status(track.fd()));
    return earlier_versions_journal(resolved ? *resolved : track.path(), status);
}

}  // namespace tw
