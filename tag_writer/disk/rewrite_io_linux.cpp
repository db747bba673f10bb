// The Linux system calls of the rewrite: reflinks (FICLONE), kernel copies
// (copy_file_range), unnamed files (O_TMPFILE), space reservation and hole
// punching (fallocate), and extended attributes.
#if defined(__linux__)

#include <fcntl.h>
#include <linux/falloc.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <string_view>

#include "disk/rewrite_io_posix.h"

namespace tw {

namespace {

// The answers of a file system that does not offer a call at all.
bool means_unsupported(int err) {
    return err == EOPNOTSUPP || err == ENOTSUP || err == ENOSYS || err == ENOTTY || err == EXDEV || err == EINVAL;
}

std::string proc_path(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

class LinuxRewriteIo final : public PosixRewriteIo {
public:
    // The creation time too, where the file system keeps one.
    Result<FileStatus> status(int fd) override {
        FileStatus s = TW_TRY(PosixRewriteIo::status(fd));
        struct statx sx {};
        if (::statx(fd, "", AT_EMPTY_PATH, STATX_BTIME, &sx) == 0 && (sx.stx_mask & STATX_BTIME) != 0) {
            s.birth_ns = static_cast<std::uint64_t>(sx.stx_btime.tv_sec) * 1000000000u + sx.stx_btime.tv_nsec;
        }
        return s;
    }

    Result<std::optional<std::uint64_t>> copy(int from, std::uint64_t from_offset, int to, std::uint64_t to_offset,
                                              std::uint64_t n) override {
        constexpr std::uint64_t kMostPerCall = 1u << 30;
        for (;;) {
            off_t in = static_cast<off_t>(from_offset);
            off_t out = static_cast<off_t>(to_offset);
            ssize_t copied =
                ::copy_file_range(from, &in, to, &out, static_cast<std::size_t>(std::min(n, kMostPerCall)), 0);
            if (copied >= 0) return std::optional<std::uint64_t>(static_cast<std::uint64_t>(copied));
            if (errno == EINTR) continue;
            if (means_unsupported(errno) || errno == EBADF) return std::optional<std::uint64_t>();
            return fail(last_os_error());
        }
    }

    // A read lease is granted only while nobody has the file open for
    // writing; it is given back at once. Breaking it would signal this
    // process with SIGIO, whose default is to end it: that signal is ignored
    // (nothing here uses it).
    bool written_elsewhere(int fd) override {
        struct sigaction current {};
        if (::sigaction(SIGIO, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) {
            (void)std::signal(SIGIO, SIG_IGN);
        }
        if (::fcntl(fd, F_SETLEASE, F_RDLCK) == 0) {
            (void)::fcntl(fd, F_SETLEASE, F_UNLCK);
            return false;
        }
        return errno == EAGAIN;  // EACCES: not this user's file; EINVAL: no leases here
    }

    Result<bool> clone_file(int from, int to) override {
        if (::ioctl(to, FICLONE, from) == 0) return true;
        if (means_unsupported(errno)) return false;
        return fail(last_os_error());
    }

    Result<bool> allocate(int fd, std::uint64_t offset, std::uint64_t n) override {
        if (n == 0) return true;
        while (::fallocate(fd, 0, static_cast<off_t>(offset), static_cast<off_t>(n)) != 0) {
            if (errno == EINTR) continue;
            if (errno == EOPNOTSUPP || errno == ENOSYS) return false;
            return fail(last_os_error());
        }
        return true;
    }

    Result<bool> punch_hole(int fd, std::uint64_t offset, std::uint64_t n) override {
        if (n == 0) return true;
        while (::fallocate(fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, static_cast<off_t>(offset),
                           static_cast<off_t>(n)) != 0) {
            if (errno == EINTR) continue;
            if (errno == EOPNOTSUPP || errno == ENOSYS) return false;
            return fail(last_os_error());
        }
        return true;
    }

    Result<void> sync_data(int fd) override {
        if (::fdatasync(fd) != 0) return fail(last_os_error());
        return {};
    }

    Result<std::vector<std::string>> xattr_names(int fd) override {
        auto list = TW_TRY(
            read_sized_value([&](void* into, std::size_t n) { return ::flistxattr(fd, static_cast<char*>(into), n); },
                             [](int e) { return e == ENOTSUP || e == EOPNOTSUPP; }));
        return list ? split_attribute_names(*list) : std::vector<std::string>{};
    }

    Result<std::optional<Bytes>> xattr_get(int fd, const std::string& name) override {
        return read_sized_value([&](void* into, std::size_t n) { return ::fgetxattr(fd, name.c_str(), into, n); },
                                [](int e) { return e == ENODATA; });
    }

    Result<void> xattr_set(int fd, const std::string& name, const Bytes& value) override {
        if (::fsetxattr(fd, name.c_str(), value.data(), value.size(), 0) != 0) return fail(last_os_error());
        return {};
    }

    Result<void> xattr_remove(int fd, const std::string& name) override {
        if (::fremovexattr(fd, name.c_str()) != 0 && errno != ENODATA) return fail(last_os_error());
        return {};
    }

    Result<std::optional<int>> create_unnamed(const std::string& dir) override {
        int fd = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL || errno == ENOENT)
                return std::optional<int>();
            return fail(last_os_error());
        }
        // Naming it later needs either the right to link by descriptor or
        // /proc; without both, a named file is the only way.
        struct stat st {};
        if (::geteuid() != 0 && ::lstat(proc_path(fd).c_str(), &st) != 0) {
            ::close(fd);
            return std::optional<int>();
        }
        return std::optional<int>(fd);
    }

    Result<void> link_unnamed(int fd, const std::string& path) override {
        if (::linkat(fd, "", AT_FDCWD, path.c_str(), AT_EMPTY_PATH) == 0) return {};
        if (errno != ENOENT && errno != EPERM) return fail(last_os_error());
        if (::linkat(AT_FDCWD, proc_path(fd).c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) != 0)
            return fail(last_os_error());
        return {};
    }
};

}  // namespace

RewriteIo& system_rewrite_io() {
    static LinuxRewriteIo io;
    return io;
}

}  // namespace tw

#endif  // __linux__
