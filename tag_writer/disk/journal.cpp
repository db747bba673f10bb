#include "disk/journal.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <optional>
#include <utility>

#include "core/messages.h"
#include "disk/rewrite_plan.h"
#include "disk/rewrite_temp.h"

namespace tw {

namespace {

// The per-user folder for journals of tracks whose folder takes no new file.
std::optional<std::string> state_folder() {
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state != nullptr && state[0] == '/') return std::string(state) + "/corvid-tag-writer";
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') return std::string(home) + "/.local/state/corvid-tag-writer";
    return std::nullopt;
}

std::string joined(const std::string& folder, const std::string& name) {
    return (folder == "/" ? "" : folder) + "/" + name;
}

// A journal file this run has open, closed when it goes.
class JournalFile {
public:
    JournalFile(RewriteIo& io, int fd, std::string path) : io_(io), fd_(fd), path_(std::move(path)) {}
    JournalFile(JournalFile&& other) noexcept
        : io_(other.io_), fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)) {}
    JournalFile(const JournalFile&) = delete;
    JournalFile& operator=(const JournalFile&) = delete;
    JournalFile& operator=(JournalFile&&) = delete;
    ~JournalFile() {
        if (fd_ >= 0) io_.close(fd_);
    }
    int fd() const { return fd_; }
    const std::string& path() const { return path_; }
    // Removes the journal and flushes its folder, so that the removal lasts.
    Result<void> remove() {
        TW_CHECK(io_.remove(path_));
        return io_.sync_folder(folder_of(path_));
    }

private:
    RewriteIo& io_;
    int fd_;
    std::string path_;
};

// Carries out the steps of a sealed journal from a given point.
class StepRunner {
public:
    StepRunner(Streamer& streamer, int journal, int track, const JournalHeader& header, const Bytes& header_bytes,
               JournalProgress progress)
        : streamer_(streamer),
          io_(streamer.io()),
          journal_(journal),
          track_(track),
          header_(header),
          header_bytes_(header_bytes),
          progress_(progress) {}

    Result<void> run() {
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

    // Records that the track is the new one, for a journal that could not be removed.
    Result<void> record_finished() {
        JournalProgress done = progress_;
        done.finished = true;
        return save(done);
    }

private:
    Result<void> save(JournalProgress next) {
        next.sequence = progress_.sequence + 1;
        const Bytes record = encode_journal_progress(next, header_bytes_);
        TW_CHECK(io_.write(journal_, record.data(), record.size(), journal_progress_offset(next.sequence)));
        TW_CHECK(io_.sync_data(journal_));
        progress_ = next;
        return {};
    }

    Result<void> move(std::uint64_t s, const JournalStep& step) {
        const std::uint64_t count = move_chunk_count(step, header_.chunk);
        for (std::uint64_t c = s == progress_.step ? progress_.chunk : 0; c < count; ++c) {
            const MoveChunk chunk = move_chunk_at(step, header_.chunk, c);
            if (progress_.slot_holds_chunk && progress_.step == s && progress_.chunk == c) {
                // Begun before: its source may be half overwritten, the slot holds it whole.
                TW_CHECK(streamer_.copy(journal_, header_.slot_offset, track_, chunk.to, chunk.length,
                                        Destination::old_bytes));
            } else {
                if (chunk.overlaps()) {
                    TW_CHECK(streamer_.copy(track_, chunk.from, journal_, header_.slot_offset, chunk.length,
                                            Destination::old_bytes));
                    TW_CHECK(io_.sync_data(journal_));
                    TW_CHECK(save(JournalProgress{0, s, c, true, false}));
                }
                MoveProgress moved;
                TW_CHECK(streamer_.move(track_, chunk.from, chunk.to, chunk.length, moved));
            }
            TW_CHECK(io_.sync_data(track_));
            TW_CHECK(save(JournalProgress{0, s, c + 1, false, false}));
        }
        return {};
    }

    Streamer& streamer_;
    RewriteIo& io_;
    const int journal_;
    const int track_;
    const JournalHeader& header_;
    const Bytes& header_bytes_;
    JournalProgress progress_;
};

// Creates the journal in the first place that takes it.
Result<JournalFile> create_journal(RewriteIo& io, const std::vector<std::string>& paths, const std::string& track) {
    Error last = Error::from_errno(ENOENT);
    for (std::size_t i = 0; i < paths.size(); ++i) {
        const std::string folder = folder_of(paths[i]);
        if (i == 0 && !io.can_write_folder(folder)) {
            last = Error::from_errno(EACCES);
            continue;
        }
        if (i > 0) {
            if (auto made = io.make_folders(folder); !made) {
                last = made.error();
                continue;
            }
        }
        auto fd = io.create_new(paths[i]);
        if (fd) return JournalFile(io, *fd, paths[i]);
        last = fd.error();
    }
    return fail(Error::with_context(journal_unwritable_text(track), last));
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

// Reserves the blocks the track grows by, so that a full disk stops the save
// before anything moved; false where the file system cannot reserve.
Result<void> reserve_growth(RewriteIo& io, Streamer& streamer, int fd, std::uint64_t old_size, std::uint64_t new_size) {
    if (new_size <= old_size) return {};
    if (TW_TRY(io.allocate(fd, old_size, new_size - old_size))) return {};
    TW_CHECK(io.truncate(fd, new_size));
    return streamer.write_zeros(fd, old_size, new_size - old_size);
}

// A journal is a list of writes to the track: it is carried out only when
// whoever wrote it could have written the track anyway. That is this user,
// the system, the track's owner, or a member of the track's group where the
// group may write the track (the journal's group proves the membership,
// unless a folder that anyone may write handed its group down).
bool trusted_journal(RewriteIo& io, const FileStatus& journal, const std::string& journal_path,
                     const FileStatus& track) {
    if (journal.owner == ::geteuid() || journal.owner == 0 || journal.owner == track.owner) return true;
    if (journal.group != track.group || (track.mode & S_IWGRP) == 0) return false;
    auto folder = io.status_of_path(folder_of(journal_path));
    return folder && (folder->mode & S_IWOTH) == 0;
}

// The new file of a save killed between naming it and renaming it over the
// track. Every save of the track holds its lock, as this run does now: such
// a file is no other run's work in progress.
void remove_stray_temp_files(RewriteIo& io, const std::string& target) {
    const std::string folder = folder_of(target);
    auto names = io.folder_names_holding(folder, kTempNameMark);
    if (!names) return;
    for (const auto& name : *names) {
        if (!is_temp_name_of(name, target)) continue;
        const std::string path = joined(folder, name);
        if (io.is_own_regular_file(path)) (void)io.remove(path);
    }
}

// What a journal says once read: its header (none where it was never sealed
// or cannot be read) and its latest progress record.
struct JournalState {
    Bytes header_bytes;
    std::optional<JournalHeader> header;
    std::optional<JournalProgress> progress;
};

Result<JournalState> read_journal_state(RewriteIo& io, int fd, std::uint64_t size) {
    JournalState state;
    state.header_bytes.resize(static_cast<std::size_t>(std::min<std::uint64_t>(size, kJournalStepsOffset)));
    const std::size_t got = TW_TRY(io.read(fd, state.header_bytes.data(), state.header_bytes.size(), 0));
    const auto length = got == kJournalStepsOffset ? journal_header_length(state.header_bytes) : std::nullopt;
    if (length && *length <= size) {
        state.header_bytes.resize(static_cast<std::size_t>(*length));
        const std::size_t all = TW_TRY(io.read(fd, state.header_bytes.data(), state.header_bytes.size(), 0));
        if (all == state.header_bytes.size()) state.header = decode_journal_header(state.header_bytes);
    }
    if (!state.header) return state;
    for (std::uint64_t record = 0; record < 2; ++record) {
        Bytes bytes(kJournalProgressSize);
        const std::size_t read = TW_TRY(io.read(fd, bytes.data(), bytes.size(), journal_progress_offset(record)));
        bytes.resize(read);
        auto found = decode_journal_progress(bytes, state.header_bytes);
        if (found && (!state.progress || found->sequence > state.progress->sequence)) state.progress = found;
    }
    return state;
}

// Whether the journal holds a change that was sealed for this very file (not
// one whose inode number a new file took since) and not finished: the track
// is then part old, part new until the change is carried out.
bool left_half_done(const JournalState& state, const FileStatus& status) {
    const auto& header = state.header;
    const bool for_this_track =
        header && header->device == status.device && header->inode == status.inode &&
        (header->birth_ns == 0 || status.birth_ns == 0 || header->birth_ns == status.birth_ns) &&
        status.size >= std::min(header->old_size, header->new_size) &&
        status.size <= std::max(header->old_size, header->new_size);
    return state.progress && for_this_track && !state.progress->finished;
}

// The journal's places for the track file at `target` (links followed).
std::vector<std::string> journal_paths_of(const std::string& target, const FileStatus& status) {
    const std::string id = std::to_string(status.device) + "-" + std::to_string(status.inode);
    std::vector<std::string> paths;
    paths.push_back(joined(folder_of(target), ".corvid-journal-" + id));
    if (auto state = state_folder()) paths.push_back(joined(*state, "journal-" + id));
    return paths;
}

}  // namespace

std::vector<std::string> journal_paths(RewriteIo& io, const std::string& track_path, const FileStatus& status) {
    // The file itself, not a link to it: the journal goes beside the file.
    auto target = io.resolve(track_path);
    return journal_paths_of(target ? *target : track_path, status);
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
    const bool moves = std::any_of(header.steps.begin(), header.steps.end(),
                                   [](const JournalStep& s) { return s.kind == JournalStep::Kind::move; });
    const Bytes header_bytes = encode_journal_header(header);

    JournalFile journal = TW_TRY(create_journal(io, journal_paths(io, track.path(), status), track.path()));
    // Until the journal is sealed, a failure removes it and the track stays as it was.
    auto written = [&]() -> Result<void> {
        // As readable as the track by its group, so that another member of a
        // shared library's group can finish the save; always by its writer.
        TW_CHECK(io.set_mode(journal.fd(), (status.mode & (S_IRGRP | S_IWGRP)) | S_IRUSR | S_IWUSR));
        TW_CHECK(io.truncate(journal.fd(), header.slot_offset + (moves ? header.chunk : 0)));
        TW_CHECK(io.write(journal.fd(), header_bytes.data(), header_bytes.size(), 0));
        TW_CHECK(write_data(change, image, track, journal.fd(), header.data_offset, streamer));
        TW_CHECK(io.sync_data(journal.fd()));
        TW_CHECK(io.sync_folder(folder_of(journal.path())));
        const JournalProgress first{1, 0, 0, false, false};
        const Bytes record = encode_journal_progress(first, header_bytes);
        TW_CHECK(io.write(journal.fd(), record.data(), record.size(), journal_progress_offset(first.sequence)));
        return io.sync_data(journal.fd());
    }();
    if (!written) {
        (void)journal.remove();
        return fail(Error::with_context(journal_unwritable_text(track.path()), written.error()));
    }
    // A full disk stops the save here, with nothing of the old content moved.
    if (auto reserved = reserve_growth(io, streamer, track.fd(), status.size, change.new_size); !reserved) {
        if (io.truncate(track.fd(), status.size) && io.sync_data(track.fd())) {
            (void)journal.remove();
            return fail(reserved.error());
        }
        return fail(Error::with_context(kSaveLeftToFinish, reserved.error()));
    }

    StepRunner runner(streamer, journal.fd(), track.fd(), header, header_bytes, JournalProgress{1, 0, 0, false, false});
    if (auto ran = runner.run(); !ran) {
        // The steps can be carried out again from the last progress recorded,
        // as the next run would: once more now, so that a passing failure
        // does not leave the track half-done until then.
        if (auto again = runner.run(); !again) return fail(Error::with_context(kSaveLeftToFinish, ran.error()));
    }
    if (!journal.remove()) {
        // The next run must not carry the change out again over later edits.
        if (auto recorded = runner.record_finished(); !recorded) {
            return fail(Error::with_context(kSaveLeftToFinish, recorded.error()));
        }
    }
    return {};
}

Result<bool> finish_interrupted_save(const FileSource& track, RewriteIo& io) {
    const FileStatus status = TW_TRY(io.status(track.fd()));
    auto target = io.resolve(track.path());
    if (target) remove_stray_temp_files(io, *target);
    bool finished = false;
    for (const auto& path : journal_paths_of(target ? *target : track.path(), status)) {
        auto opened = io.open_own(path);
        if (!opened) {
            // Not there, or in a folder this user cannot look into (another
            // user's state folder): no journal this run could have to finish.
            if (is_os_error(opened.error(), ENOENT) || is_os_error(opened.error(), ENOTDIR) ||
                !io.status_of_path(path)) {
                continue;
            }
            return fail(Error::with_context(unfinished_save_text(track.path()), opened.error()));
        }
        JournalFile journal(io, *opened, path);
        auto fail_here = [&](const Error& e) { return Error::with_context(unfinished_save_text(track.path()), e); };
        auto own = io.status(journal.fd());
        if (!own) return fail(fail_here(own.error()));
        if (!trusted_journal(io, *own, path, status) || own->links != 1) {
            return fail(Error(untrusted_journal_text(path)));
        }

        auto state = read_journal_state(io, journal.fd(), own->size);
        if (!state) return fail(fail_here(state.error()));
        // Otherwise the journal was never sealed, is for another file, or is
        // finished: nothing to do, and it goes.
        if (left_half_done(*state, status)) {
            auto writable = track.open_again(FileSource::Mode::read_write);
            if (!writable) return fail(fail_here(writable.error()));
            Streamer streamer(io, std::size_t{1} << 20);
            StepRunner runner(streamer, journal.fd(), writable->fd(), *state->header, state->header_bytes,
                              *state->progress);
            if (auto ran = runner.run(); !ran) return fail(fail_here(ran.error()));
            finished = true;
        }
        if (auto removed = journal.remove(); !removed) return fail(fail_here(removed.error()));
    }
    return finished;
}

Result<bool> has_interrupted_save(const FileSource& track, RewriteIo& io) {
    const FileStatus status = TW_TRY(io.status(track.fd()));
    for (const auto& path : journal_paths(io, track.path(), status)) {
        auto opened = io.open_own(path);
        if (!opened) {
            if (is_os_error(opened.error(), ENOENT) || is_os_error(opened.error(), ENOTDIR) ||
                !io.status_of_path(path)) {
                continue;
            }
            // There, but closed to this user: it may well hold a change under way.
            return true;
        }
        JournalFile journal(io, *opened, path);
        const FileStatus own = TW_TRY(io.status(journal.fd()));
        // No run carries out a journal it cannot trust: such a file says nothing of the track.
        if (!trusted_journal(io, own, path, status) || own.links != 1) continue;
        if (left_half_done(TW_TRY(read_journal_state(io, journal.fd(), own.size)), status)) return true;
    }
    return false;
}

}  // namespace tw
