#include "disk/journal_places.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <utility>

#include "core/messages.h"
#include "disk/rewrite_plan.h"
#include "disk/rewrite_temp.h"

namespace tw {

namespace {

constexpr const char* kBesidePrefix = ".corvid-journal-";
constexpr const char* kStatePrefix = "journal-";
constexpr const char* kStateFolderName = "corvid-tag-writer";

// The per-user folder for journals of tracks whose folder takes no new file.
std::optional<std::string> state_folder() {
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state != nullptr && state[0] == '/') return std::string(state) + "/" + kStateFolderName;
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') return std::string(home) + "/.local/state/" + kStateFolderName;
    return std::nullopt;
}

std::string joined(const std::string& folder, const std::string& name) {
    return (folder == "/" ? "" : folder) + "/" + name;
}

std::string track_id(const FileStatus& track) {
    return std::to_string(track.device) + "-" + std::to_string(track.inode) + "-";
}

// A state folder that another user made first (a shared XDG_STATE_HOME) could
// lose this user's journals to him: only a folder of this user's own that
// nobody else may write is used.
Result<void> check_own_folder(RewriteIo& io, const std::string& folder) {
    const FileStatus status = TW_TRY(io.status_of_path(folder));
    if (status.owner != ::geteuid() || (status.mode & (S_IWGRP | S_IWOTH)) != 0) {
        return fail(Error(state_folder_not_own_text(folder)));
    }
    return {};
}

Result<int> create_in(RewriteIo& io, const std::string& folder, const std::string& prefix, std::string& path) {
    for (int attempt = 0;; ++attempt) {
        path = joined(folder, prefix + random_name_suffix());
        auto fd = io.create_new(path);
        if (fd || !is_os_error(fd.error(), EEXIST) || attempt == 32) return fd;
    }
}

}  // namespace

JournalFile::JournalFile(JournalFile&& other) noexcept
    : io_(other.io_), fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)) {}

JournalFile::~JournalFile() {
    if (fd_ >= 0) io_.close(fd_);
}

Result<JournalFile> create_journal(RewriteIo& io, const std::string& target, const FileStatus& track) {
    const std::string id = track_id(track);
    std::string path;
    auto fd = [&]() -> Result<int> {
        const std::string beside = folder_of(target);
        if (io.can_write_folder(beside)) {
            auto made = create_in(io, beside, kBesidePrefix + id, path);
            if (made || !(is_os_error(made.error(), EACCES) || is_os_error(made.error(), EPERM) ||
                          is_os_error(made.error(), EROFS))) {
                return made;
            }
        }
        const auto state = state_folder();
        if (!state) return fail(Error::from_errno(EACCES));
        TW_CHECK(io.make_folders(*state));
        TW_CHECK(check_own_folder(io, *state));
        return create_in(io, *state, kStatePrefix + id, path);
    }();
    if (!fd) return fail(Error::with_context(journal_unwritable_text(target), fd.error()));
    JournalFile journal(io, *fd, path);
    // Written by its writer alone; read by whoever may read the track.
    auto moded = io.set_mode(journal.fd(), S_IRUSR | S_IWUSR | (track.mode & (S_IRGRP | S_IROTH)));
    if (!moded) {
        (void)io.remove(path);
        return fail(Error::with_context(journal_unwritable_text(target), moded.error()));
    }
    return journal;
}

bool is_journal_path_of(const std::string& path, const FileStatus& track) {
    const std::string id = track_id(track);
    const std::string name = last_component(path);
    if (has_random_suffix(name, kBesidePrefix + id)) return true;
    return has_random_suffix(name, kStatePrefix + id) && last_component(folder_of(path)) == kStateFolderName;
}

std::optional<std::string> earlier_versions_journal(const std::string& target, const FileStatus& track) {
    const std::string id = std::to_string(track.device) + "-" + std::to_string(track.inode);
    std::vector<std::string> paths = {joined(folder_of(target), kBesidePrefix + id)};
    if (auto state = state_folder()) paths.push_back(joined(*state, kStatePrefix + id));
    for (const auto& path : paths) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        if (st.st_uid == ::geteuid() || st.st_uid == 0 || st.st_uid == track.owner) return path;
    }
    return std::nullopt;
}

void remove_orphan_journals(RewriteIo& io, const std::string& target, const std::vector<std::string>& names,
                            const FileStatus& track) {
    const std::string folder = folder_of(target);
    const std::string prefix = kBesidePrefix + track_id(track);
    for (const auto& name : names) {
        if (!has_random_suffix(name, prefix)) continue;
        const std::string path = joined(folder, name);
        if (io.is_own_regular_file(path)) (void)io.remove(path);
    }
}

}  // namespace tw
