#include "disk/rewrite_io_posix.h"

#include "core/messages.h"
#include "disk/folder_listing.h"
#include "disk/shared_runs.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <string_view>

namespace tw {

Error last_os_error() { return Error::from_errno(errno); }

namespace {

std::int64_t nanoseconds(const struct timespec& t) {
    return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + static_cast<std::int64_t>(t.tv_nsec);
}

FileStatus to_status(const struct stat& st) {
    FileStatus s;
    s.device = static_cast<std::uint64_t>(st.st_dev);
    s.inode = static_cast<std::uint64_t>(st.st_ino);
    s.mode = static_cast<mode_t>(st.st_mode & 07777);
    s.owner = st.st_uid;
    s.group = st.st_gid;
    s.links = static_cast<std::uint64_t>(st.st_nlink);
    s.size = static_cast<std::uint64_t>(st.st_size);
#if defined(__APPLE__)
    s.modified_ns = nanoseconds(st.st_mtimespec);
    s.changed_ns = nanoseconds(st.st_ctimespec);
    s.birth_ns = static_cast<std::uint64_t>(nanoseconds(st.st_birthtimespec));
#else
    s.modified_ns = nanoseconds(st.st_mtim);
    s.changed_ns = nanoseconds(st.st_ctim);
#endif
    return s;
}

// lseek with SEEK_DATA or SEEK_HOLE, clamped to `end`.
Result<std::uint64_t> seek_extent(int fd, std::uint64_t offset, std::uint64_t end, [[maybe_unused]] int whence,
                                  std::uint64_t when_unsupported) {
    if (offset >= end) return end;
#if defined(SEEK_DATA) && defined(SEEK_HOLE)
    off_t at = ::lseek(fd, static_cast<off_t>(offset), whence);
    if (at >= 0) return std::min(static_cast<std::uint64_t>(at), end);
    if (errno == ENXIO) return end;  // nothing of that kind before the end of the file
    if (errno != EINVAL && errno != ENOTSUP && errno != EOPNOTSUPP) return fail(last_os_error());
#else
    (void)fd;
#endif
    return when_unsupported;
}

}  // namespace

Result<std::size_t> PosixRewriteIo::read(int fd, std::uint8_t* into, std::size_t n, std::uint64_t offset) {
    std::size_t done = 0;
    while (done < n) {
        ssize_t got = ::pread(fd, into + done, n - done, static_cast<off_t>(offset + done));
        if (got < 0) {
            if (errno == EINTR) continue;
            return fail(last_os_error());
        }
        if (got == 0) break;
        done += static_cast<std::size_t>(got);
    }
    return done;
}

Result<void> PosixRewriteIo::write(int fd, const std::uint8_t* data, std::size_t n, std::uint64_t offset) {
    std::size_t done = 0;
    while (done < n) {
        ssize_t wrote = ::pwrite(fd, data + done, n - done, static_cast<off_t>(offset + done));
        if (wrote < 0) {
            if (errno == EINTR) continue;
            return fail(last_os_error());
        }
        if (wrote == 0) return fail(Error::from_errno(EIO));
        done += static_cast<std::size_t>(wrote);
    }
    return {};
}

Result<std::uint64_t> PosixRewriteIo::next_data(int fd, std::uint64_t offset, std::uint64_t end) {
#if defined(SEEK_DATA)
    return seek_extent(fd, offset, end, SEEK_DATA, offset);
#else
    return seek_extent(fd, offset, end, 0, offset);
#endif
}

Result<std::uint64_t> PosixRewriteIo::next_hole(int fd, std::uint64_t offset, std::uint64_t end) {
#if defined(SEEK_HOLE)
    return seek_extent(fd, offset, end, SEEK_HOLE, end);
#else
    return seek_extent(fd, offset, end, 0, end);
#endif
}

Result<void> PosixRewriteIo::truncate(int fd, std::uint64_t length) {
    while (::ftruncate(fd, static_cast<off_t>(length)) != 0) {
        if (errno != EINTR) return fail(last_os_error());
    }
    return {};
}

Result<void> PosixRewriteIo::sync(int fd) {
    if (::fsync(fd) != 0) return fail(last_os_error());
    return {};
}

Result<FileStatus> PosixRewriteIo::status(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return fail(last_os_error());
    return to_status(st);
}

Result<FileStatus> PosixRewriteIo::status_of_path(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return fail(last_os_error());
    return to_status(st);
}

Result<void> PosixRewriteIo::make_folders(const std::string& dir) {
    for (std::size_t at = 1; at <= dir.size(); ++at) {
        if (at != dir.size() && dir[at] != '/') continue;
        const std::string part = dir.substr(0, at);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return fail(last_os_error());
    }
    struct stat st {};
    if (::stat(dir.c_str(), &st) != 0) return fail(last_os_error());
    if (!S_ISDIR(st.st_mode)) return fail(Error::from_errno(ENOTDIR));
    return {};
}

Result<std::vector<std::string>> PosixRewriteIo::folder_names_holding(const std::string& dir, std::string_view part) {
    return tw::folder_names_holding(dir, part);
}

bool PosixRewriteIo::is_own_regular_file(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid();
}

Result<std::string> PosixRewriteIo::resolve(const std::string& path) {
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr), &std::free);
    if (!resolved) return fail(last_os_error());
    return std::string(resolved.get());
}

Result<void> PosixRewriteIo::set_owner(int fd, uid_t owner, gid_t group) {
    if (::fchown(fd, owner, group) != 0) return fail(last_os_error());
    return {};
}

Result<void> PosixRewriteIo::set_mode(int fd, mode_t mode) {
    if (::fchmod(fd, mode) != 0) return fail(last_os_error());
    return {};
}

// No extended attributes here: every call says the system cannot.
Result<std::optional<Bytes>> PosixRewriteIo::xattr_get(int, const std::string&) {
    return fail(Error::from_errno(ENOTSUP));
}

Result<void> PosixRewriteIo::xattr_remove(int, const std::string&) { return fail(Error::from_errno(ENOTSUP)); }

Result<void> PosixRewriteIo::xattr_set(int, const std::string&, const Bytes&) {
    return fail(Error::from_errno(ENOTSUP));
}

bool PosixRewriteIo::can_write_folder(const std::string& dir) {
    return ::faccessat(AT_FDCWD, dir.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

Result<int> PosixRewriteIo::create_new(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return fail(last_os_error());
    return fd;
}

Result<int> PosixRewriteIo::open_own(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return fail(last_os_error());
    return fd;
}

Result<int> PosixRewriteIo::open_to_read(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return fail(last_os_error());
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const Error error = S_ISREG(st.st_mode) ? last_os_error() : Error(kNotRegularFile);
        ::close(fd);
        return fail(error);
    }
    return fd;
}

Result<void> PosixRewriteIo::link_unnamed(int, const std::string&) { return fail(Error::from_errno(ENOTSUP)); }

Result<void> PosixRewriteIo::rename(const std::string& from, const std::string& to) {
    if (::rename(from.c_str(), to.c_str()) != 0) return fail(last_os_error());
    return {};
}

Result<void> PosixRewriteIo::remove(const std::string& path) {
    if (::unlink(path.c_str()) != 0) return fail(last_os_error());
    return {};
}

void PosixRewriteIo::close(int fd) { ::close(fd); }

Result<void> PosixRewriteIo::sync_folder(const std::string& dir) {
    // A flush of the folder that begins after this call makes what this save
    // did there lasting, whoever asked for it: saves side by side share them.
    static SharedRuns<Result<void>> flushes;
    return flushes.run(dir, [&]() -> Result<void> {
        int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return fail(last_os_error());
        int rc = ::fsync(fd);
        int err = errno;
        ::close(fd);
        // Some file systems cannot flush a folder; there is nothing more to do there.
        if (rc != 0 && err != EINVAL && err != ENOTSUP && err != EOPNOTSUPP) return fail(Error::from_errno(err));
        return {};
    });
}

std::vector<std::string> split_attribute_names(const Bytes& list) {
    std::vector<std::string> names;
    std::string_view rest(reinterpret_cast<const char*>(list.data()), list.size());
    while (!rest.empty()) {
        std::size_t end = rest.find('\0');
        if (end == std::string_view::npos) end = rest.size();
        if (end > 0) names.emplace_back(rest.substr(0, end));
        rest.remove_prefix(std::min(rest.size(), end + 1));
    }
    return names;
}

}  // namespace tw
