// The macOS system calls of the rewrite: clonefile for APFS, F_FULLFSYNC for
// a flush that reaches the disk, extended attributes, and the ACL and file
// flags, which are not extended attributes there.
#if defined(__APPLE__)

#include <copyfile.h>
#include <fcntl.h>
#include <sys/attr.h>
#include <sys/clonefile.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string_view>

#include "disk/rewrite_io_posix.h"

namespace tw {

namespace {

class MacRewriteIo final : public PosixRewriteIo {
public:
    Result<void> sync(int fd) override {
        // fsync leaves the data in the drive's cache; F_FULLFSYNC does not.
        if (::fcntl(fd, F_FULLFSYNC) == 0) return {};
        return PosixRewriteIo::sync(fd);
    }
    Result<void> sync_data(int fd) override { return sync(fd); }

    Result<bool> clone_to_new(const std::string& from, const std::string& to) override {
        if (::clonefile(from.c_str(), to.c_str(), CLONE_NOFOLLOW | CLONE_NOOWNERCOPY) == 0) return true;
        if (errno == ENOTSUP || errno == EXDEV || errno == EINVAL) return false;
        return fail(last_os_error());
    }

    Result<std::vector<std::string>> xattr_names(int fd) override {
        auto list = TW_TRY(read_sized_value(
            [&](void* into, std::size_t n) { return ::flistxattr(fd, static_cast<char*>(into), n, 0); },
            [](int e) { return e == ENOTSUP; }));
        return list ? split_attribute_names(*list) : std::vector<std::string>{};
    }

    Result<std::optional<Bytes>> xattr_get(int fd, const std::string& name) override {
        return read_sized_value([&](void* into, std::size_t n) { return ::fgetxattr(fd, name.c_str(), into, n, 0, 0); },
                                [](int e) { return e == ENOATTR; });
    }

    Result<void> xattr_set(int fd, const std::string& name, const Bytes& value) override {
        if (::fsetxattr(fd, name.c_str(), value.data(), value.size(), 0, 0) != 0) return fail(last_os_error());
        return {};
    }

    Result<void> xattr_remove(int fd, const std::string& name) override {
        if (::fremovexattr(fd, name.c_str(), 0) != 0 && errno != ENOATTR) return fail(last_os_error());
        return {};
    }

    Result<void> copy_platform_metadata(int from, int to) override {
        if (::fcopyfile(from, to, nullptr, COPYFILE_ACL) != 0) return fail(last_os_error());
        struct stat st {};
        if (::fstat(from, &st) != 0) return fail(last_os_error());
        // Compression and document tracking describe how the kernel keeps
        // the old file, not what the user set: the new file is written
        // uncompressed, and marking it compressed would make it unreadable.
        const auto flags = static_cast<std::uint32_t>(st.st_flags) & ~std::uint32_t{UF_COMPRESSED | UF_TRACKED};
        if (flags != 0 && ::fchflags(to, flags) != 0) return fail(last_os_error());
        return {};
    }
};

}  // namespace

RewriteIo& system_rewrite_io() {
    static MacRewriteIo io;
    return io;
}

}  // namespace tw

#endif  // __APPLE__
