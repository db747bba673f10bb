#pragma once

#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

#include "disk/rewrite_io.h"

namespace tw {

// The calls that every POSIX system makes the same way. The platform files
// (rewrite_io_linux.cpp, rewrite_io_macos.cpp) add reflinks, kernel copies,
// unnamed files, space reservation and extended attributes; what they leave
// out reports "cannot" and the rewrite takes the plain way.
class PosixRewriteIo : public RewriteIo {
public:
    Result<std::size_t> read(int fd, std::uint8_t* into, std::size_t n, std::uint64_t offset) override;
    Result<void> write(int fd, const std::uint8_t* data, std::size_t n, std::uint64_t offset) override;
    Result<std::optional<std::uint64_t>> copy(int, std::uint64_t, int, std::uint64_t, std::uint64_t) override {
        return std::nullopt;
    }
    Result<bool> clone_file(int, int) override { return false; }
    Result<std::uint64_t> next_data(int fd, std::uint64_t offset, std::uint64_t end) override;
    Result<std::uint64_t> next_hole(int fd, std::uint64_t offset, std::uint64_t end) override;
    Result<void> truncate(int fd, std::uint64_t length) override;
    Result<bool> allocate(int, std::uint64_t, std::uint64_t) override { return false; }
    Result<bool> punch_hole(int, std::uint64_t, std::uint64_t) override { return false; }
    Result<void> sync(int fd) override;
    Result<void> sync_data(int fd) override { return sync(fd); }

    Result<FileStatus> status(int fd) override;
    Result<FileStatus> status_of_path(const std::string& path) override;
    Result<std::string> resolve(const std::string& path) override;
    Result<void> set_owner(int fd, uid_t owner, gid_t group) override;
    Result<void> set_mode(int fd, mode_t mode) override;
    Result<std::vector<std::string>> xattr_names(int) override { return std::vector<std::string>{}; }
    Result<std::optional<Bytes>> xattr_get(int, const std::string&) override;
    Result<void> xattr_set(int fd, const std::string& name, const Bytes& value) override;
    Result<void> xattr_remove(int fd, const std::string& name) override;
    Result<void> copy_platform_metadata(int, int) override { return {}; }
    bool can_write_folder(const std::string& dir) override;

    Result<std::optional<int>> create_unnamed(const std::string&) override { return std::nullopt; }
    Result<int> create_new(const std::string& path) override;
    Result<bool> clone_to_new(const std::string&, const std::string&) override { return false; }
    Result<int> open_own(const std::string& path) override;
    Result<int> open_to_read(const std::string& path) override;
    Result<void> link_unnamed(int fd, const std::string& path) override;
    Result<void> rename(const std::string& from, const std::string& to) override;
    Result<void> remove(const std::string& path) override;
    void close(int fd) override;
    Result<void> sync_folder(const std::string& dir) override;
    Result<void> make_folders(const std::string& dir) override;
    Result<std::vector<std::string>> folder_names_holding(const std::string& dir, std::string_view part) override;
    bool is_own_regular_file(const std::string& path) override;
    bool written_elsewhere(int) override { return false; }
};

// The error of the last failed call.
Error last_os_error();

// A value the system hands out in two calls, its size and then its bytes (an
// extended attribute, or the list of their names): `call(buffer, size)` makes
// the system call, with a null buffer for the size. Asks again when the value
// grew between the calls; no value when `is_absent(errno)`.
template <class Call, class Absent>
Result<std::optional<Bytes>> read_sized_value(Call call, Absent is_absent) {
    for (;;) {
        ssize_t size = call(nullptr, 0);
        if (size < 0) {
            if (is_absent(errno)) return std::optional<Bytes>();
            return fail(last_os_error());
        }
        Bytes value(static_cast<std::size_t>(size));
        ssize_t got = call(value.data(), value.size());
        if (got < 0 && errno == ERANGE) continue;
        if (got < 0) {
            if (is_absent(errno)) return std::optional<Bytes>();
            return fail(last_os_error());
        }
        value.resize(static_cast<std::size_t>(got));
        return std::optional<Bytes>(std::move(value));
    }
}

// The names in a list of extended attributes (each ends with a zero byte).
std::vector<std::string> split_attribute_names(const Bytes& list);

}  // namespace tw
