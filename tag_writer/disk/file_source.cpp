#include "disk/file_source.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>
#include <utility>

#include "core/messages.h"
#include "disk/planted_links.h"

namespace tw {

Error lock_timed_out(const std::string& path) { return Error(ErrorKind::lock, lock_timed_out_text(path)); }

namespace {

// A descriptor that closes itself unless released.
struct OwnedFd {
    int fd = -1;
    explicit OwnedFd(int f) : fd(f) {}
    OwnedFd(const OwnedFd&) = delete;
    OwnedFd& operator=(const OwnedFd&) = delete;
    ~OwnedFd() {
        if (fd >= 0) ::close(fd);
    }
    int release() { return std::exchange(fd, -1); }
};

Error not_a_file(const struct stat& st) {
    if (S_ISDIR(st.st_mode)) return Error::from_errno(EISDIR);
    return Error(kNotRegularFile);
}

// Pauses between tries of something another process holds for a moment:
// 2 ms, doubling up to 50 ms, until kLockWait has passed since the first try.
class RetryPauses {
public:
    // Whether time is left for another try; waits before it if so.
    bool wait_for_next_try() {
        if (std::chrono::steady_clock::now() >= deadline_) return false;
        std::this_thread::sleep_for(pause_);
        pause_ = std::min(pause_ * 2, std::chrono::milliseconds(50));
        return true;
    }

private:
    std::chrono::steady_clock::time_point deadline_ = std::chrono::steady_clock::now() + kLockWait;
    std::chrono::milliseconds pause_{2};
};

// open(), tried again while it fails with EWOULDBLOCK. A file lease held by
// another process makes an open for writing that may not wait fail so while
// the holder lets the lease go: a run of this program holds one for an
// instant to see whether the track is open for writing elsewhere
// (refuse_if_written_elsewhere), and file servers hold them too. A run that
// opened the track then would fail instead of waiting its turn.
int open_past_leases(const std::string& path, int flags) {
    RetryPauses retry;
    for (;;) {
        const int fd = ::open(path.c_str(), flags);
        if (fd >= 0 || errno != EWOULDBLOCK) return fd;
        if (!retry.wait_for_next_try()) {
            errno = EWOULDBLOCK;
            return -1;
        }
    }
}

// Opens a regular file without waiting on it. The path is looked at first so
// that a FIFO or a device is never opened at all (opening one can block, or
// act on the device); the descriptor is then checked again, since the name
// may have been replaced in between.
Result<std::pair<int, struct stat>> open_regular(const std::string& path, FileSource::Mode mode) {
    if (::geteuid() == 0) {
        if (auto link = planted_link_on_the_way(path)) return fail(Error(planted_link_text(*link)));
    }
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return fail(Error::from_errno(errno));
    if (!S_ISREG(st.st_mode)) return fail(not_a_file(st));
    const int flags = (mode == FileSource::Mode::read_write ? O_RDWR : O_RDONLY) | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
    OwnedFd fd(open_past_leases(path, flags));
    if (fd.fd < 0) return fail(Error::from_errno(errno));
    if (::fstat(fd.fd, &st) != 0) return fail(Error::from_errno(errno));
    if (!S_ISREG(st.st_mode)) return fail(not_a_file(st));
    // Reads of a regular file never wait anyway; the flag only served the open.
    const int status_flags = ::fcntl(fd.fd, F_GETFL);
    if (status_flags >= 0) (void)::fcntl(fd.fd, F_SETFL, status_flags & ~O_NONBLOCK);
    return std::pair<int, struct stat>{fd.release(), st};
}

enum class LockAttempt { taken, busy, unsupported };

Result<LockAttempt> try_lock(int fd, FileSource::Lock lock) {
    const int kind = lock == FileSource::Lock::shared ? LOCK_SH : LOCK_EX;
    for (;;) {
        if (::flock(fd, kind | LOCK_NB) == 0) return LockAttempt::taken;
        const int err = errno;
        if (err == EINTR) continue;
        if (err == EWOULDBLOCK) return LockAttempt::busy;
        // A file system without locks (some network shares): the edit goes on
        // unserialised, as every edit did before locks were taken.
        if (err == ENOLCK || err == ENOTSUP || err == EOPNOTSUPP || err == EINVAL) return LockAttempt::unsupported;
        return fail(Error::from_errno(err));
    }
}

bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

std::int64_t nanoseconds(const struct timespec& t) {
    return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + static_cast<std::int64_t>(t.tv_nsec);
}

void take_status(TrackRecord& record, const struct stat& st) {
    record.device = static_cast<std::uint64_t>(st.st_dev);
    record.inode = static_cast<std::uint64_t>(st.st_ino);
    record.size = static_cast<std::uint64_t>(st.st_size);
#if defined(__APPLE__)
    record.modified_ns = nanoseconds(st.st_mtimespec);
    record.changed_ns = nanoseconds(st.st_ctimespec);
#else
    record.modified_ns = nanoseconds(st.st_mtim);
    record.changed_ns = nanoseconds(st.st_ctim);
#endif
}

}  // namespace

Result<FileSource> FileSource::open(const std::string& path, Mode mode) {
    auto [fd, st] = TW_TRY(open_regular(path, mode));
    auto record = std::make_shared<TrackRecord>();
    take_status(*record, st);
    return FileSource(fd, mode, static_cast<std::uint64_t>(st.st_size), path, std::move(record));
}

Result<FileSource> FileSource::open_locked(const std::string& path, Mode mode, Lock lock) {
    RetryPauses retry;
    for (;;) {
        FileSource source = TW_TRY(open(path, mode));
        const LockAttempt attempt = TW_TRY(try_lock(source.fd(), lock));
        if (attempt == LockAttempt::unsupported) return source;
        if (attempt == LockAttempt::taken) {
            // A run that held the lock may have replaced the track by a rename:
            // the lock is then on a file that no name leads to any more.
            struct stat now {};
            if (::stat(path.c_str(), &now) != 0) return fail(Error::from_errno(errno));
            struct stat held {};
            if (::fstat(source.fd(), &held) != 0) return fail(Error::from_errno(errno));
            // The size read at opening may predate the other run's edit.
            if (same_file(now, held)) {
                source.size_ = static_cast<std::uint64_t>(held.st_size);
                take_status(*source.record_, held);
                return source;
            }
        }
        if (!retry.wait_for_next_try()) return fail(lock_timed_out(path));
    }
}

Result<FileSource> FileSource::open_again(Mode mode) const {
    auto [fd, st] = TW_TRY(open_regular(path_, mode));
    OwnedFd owned(fd);
    if (static_cast<std::uint64_t>(st.st_dev) != record_->device ||
        static_cast<std::uint64_t>(st.st_ino) != record_->inode) {
        return fail(ErrorKind::track_changed, kTrackChangedWhileRead);
    }
    return FileSource(owned.release(), mode, static_cast<std::uint64_t>(st.st_size), path_, record_);
}

Result<void> FileSource::refresh() {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return fail(Error::from_errno(errno));
    size_ = static_cast<std::uint64_t>(st.st_size);
    take_status(*record_, st);
    return {};
}

FileSource::FileSource(FileSource&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      mode_(other.mode_),
      size_(other.size_),
      path_(std::move(other.path_)),
      record_(std::move(other.record_)) {}

FileSource& FileSource::operator=(FileSource&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        mode_ = other.mode_;
        size_ = other.size_;
        path_ = std::move(other.path_);
        record_ = std::move(other.record_);
    }
    return *this;
}

FileSource::~FileSource() {
    if (fd_ >= 0) ::close(fd_);
}

Result<Bytes> FileSource::read_at(std::uint64_t offset, std::size_t n) const {
    if (offset >= size_) return Bytes{};
    n = static_cast<std::size_t>(std::min<std::uint64_t>(n, size_ - offset));
    Bytes out(n);
    std::size_t done = 0;
    while (done < n) {
        ssize_t got = ::pread(fd_, out.data() + done, n - done, static_cast<off_t>(offset + done));
        if (got < 0) {
            if (errno == EINTR) continue;
            Error error = Error::from_errno(errno);
            if (!record_->read_failure) record_->read_failure = error;
            return fail(std::move(error));
        }
        if (got == 0) {
            // The file is shorter than when it was opened: whatever was read
            // of it may no longer fit together.
            if (!record_->read_failure) record_->read_failure = Error(ErrorKind::track_changed, kTrackChangedWhileRead);
            return fail(ErrorKind::track_changed, kTrackChangedWhileRead);
        }
        done += static_cast<std::size_t>(got);
    }
    return out;
}

}  // namespace tw
