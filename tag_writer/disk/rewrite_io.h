#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/bytes.h"
#include "core/result.h"

namespace tw {

// What the rewrite needs to know of a file.
struct FileStatus {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    mode_t mode = 0;  // permission bits and the set-id and sticky bits
    uid_t owner = 0;
    gid_t group = 0;
    std::uint64_t links = 0;
    std::uint64_t size = 0;
    // Nanoseconds since the epoch; birth is 0 where the system keeps no creation time.
    std::int64_t modified_ns = 0;
    std::int64_t changed_ns = 0;
    std::uint64_t birth_ns = 0;
};

// Every system call the rewrite makes, one method each, so that a test can
// fail any single step of a save (and a benchmark count what it wrote).
// Errors are the bare operating-system errors. Methods that answer
// `std::nullopt` or `false` report that the file system cannot do the thing
// (no reflinks, no unnamed files, no hole punching); the caller then takes a
// plainer way.
class RewriteIo {
public:
    virtual ~RewriteIo() = default;

    // Contents. `read` answers fewer bytes only at the end of the file;
    // `write` writes all of them.
    virtual Result<std::size_t> read(int fd, std::uint8_t* into, std::size_t n, std::uint64_t offset) = 0;
    virtual Result<void> write(int fd, const std::uint8_t* data, std::size_t n, std::uint64_t offset) = 0;
    // Copies inside the kernel; answers how many bytes it copied (0 at the
    // end of `from`), or nullopt where it cannot copy between these files.
    virtual Result<std::optional<std::uint64_t>> copy(int from, std::uint64_t from_offset, int to,
                                                      std::uint64_t to_offset, std::uint64_t n) = 0;
    // Makes `to` a copy of all of `from` that shares its blocks (a reflink).
    virtual Result<bool> clone_file(int from, int to) = 0;
    // Where the data at or after `offset` starts, and where the hole at or
    // after `offset` starts; `end` when there is none before it. A file
    // system that does not track holes reports everything as data.
    virtual Result<std::uint64_t> next_data(int fd, std::uint64_t offset, std::uint64_t end) = 0;
    virtual Result<std::uint64_t> next_hole(int fd, std::uint64_t offset, std::uint64_t end) = 0;
    virtual Result<void> truncate(int fd, std::uint64_t length) = 0;
    // Reserves disk blocks for the range, growing the file if it reaches past
    // the end.
    virtual Result<bool> allocate(int fd, std::uint64_t offset, std::uint64_t n) = 0;
    // Turns the range into zeros that take no space; the length is kept.
    virtual Result<bool> punch_hole(int fd, std::uint64_t offset, std::uint64_t n) = 0;
    // Flushes data and metadata to the disk.
    virtual Result<void> sync(int fd) = 0;
    // Flushes the data and the length.
    virtual Result<void> sync_data(int fd) = 0;

    // Metadata.
    virtual Result<FileStatus> status(int fd) = 0;
    virtual Result<FileStatus> status_of_path(const std::string& path) = 0;  // follows links
    virtual Result<std::string> resolve(const std::string& path) = 0;        // links followed, absolute
    virtual Result<void> set_owner(int fd, uid_t owner, gid_t group) = 0;
    virtual Result<void> set_mode(int fd, mode_t mode) = 0;
    virtual Result<std::vector<std::string>> xattr_names(int fd) = 0;                     // empty where unsupported
    virtual Result<std::optional<Bytes>> xattr_get(int fd, const std::string& name) = 0;  // nullopt: absent
    virtual Result<void> xattr_set(int fd, const std::string& name, const Bytes& value) = 0;
    // Removes the attribute; one that is not there is fine.
    virtual Result<void> xattr_remove(int fd, const std::string& name) = 0;
    // Metadata that is not an extended attribute on this system (ACLs and
    // file flags on macOS); nothing elsewhere.
    virtual Result<void> copy_platform_metadata(int from, int to) = 0;
    virtual bool can_write_folder(const std::string& dir) = 0;

    // Files and names.
    // A file without a name in `dir`, readable and writable; nullopt where
    // the file system cannot make one (or could not give it a name later).
    virtual Result<std::optional<int>> create_unnamed(const std::string& dir) = 0;
    // A new empty file at `path`, mode 0600; fails with EEXIST if the name is taken.
    virtual Result<int> create_new(const std::string& path) = 0;
    // A new file at `to` sharing the blocks of `from` (macOS clonefile); false
    // where the system or file system has no such call.
    virtual Result<bool> clone_to_new(const std::string& from, const std::string& to) = 0;
    // Opens a file this save made, for reading and writing, not following links.
    virtual Result<int> open_own(const std::string& path) = 0;
    // Opens a file that anyone may have put there, read-only: never through
    // a symbolic link (ELOOP), never waiting on a FIFO or acting on a device
    // (kNotRegularFile).
    virtual Result<int> open_to_read(const std::string& path) = 0;
    // Gives an unnamed file the name `path`.
    virtual Result<void> link_unnamed(int fd, const std::string& path) = 0;
    virtual Result<void> rename(const std::string& from, const std::string& to) = 0;
    virtual Result<void> remove(const std::string& path) = 0;
    virtual void close(int fd) = 0;
    virtual Result<void> sync_folder(const std::string& dir) = 0;
    // Makes the folder and any missing folders above it, mode 0700; an
    // existing folder is fine.
    virtual Result<void> make_folders(const std::string& dir) = 0;
    // The names in a folder (not "." and "..") that hold `part`, and whether
    // `path` is a regular file this process's user owns, not following a link.
    virtual Result<std::vector<std::string>> folder_names_holding(const std::string& dir, std::string_view part) = 0;
    virtual bool is_own_regular_file(const std::string& path) = 0;
    // True when another process has the file open for writing, where the
    // system can tell (a Linux lease, on a file this user owns); false where
    // it cannot. `fd` must be open read-only, and this process must hold no
    // descriptor of the file open for writing.
    virtual bool written_elsewhere(int fd) = 0;
};

// The real system calls.
RewriteIo& system_rewrite_io();

// Passes every call to another RewriteIo; tests and benchmarks override the
// calls they watch or fail.
class ForwardingRewriteIo : public RewriteIo {
public:
    explicit ForwardingRewriteIo(RewriteIo& inner) : inner_(inner) {}

    Result<std::size_t> read(int fd, std::uint8_t* into, std::size_t n, std::uint64_t offset) override {
        return inner_.read(fd, into, n, offset);
    }
    Result<void> write(int fd, const std::uint8_t* data, std::size_t n, std::uint64_t offset) override {
        return inner_.write(fd, data, n, offset);
    }
    Result<std::optional<std::uint64_t>> copy(int from, std::uint64_t from_offset, int to, std::uint64_t to_offset,
                                              std::uint64_t n) override {
        return inner_.copy(from, from_offset, to, to_offset, n);
    }
    Result<bool> clone_file(int from, int to) override { return inner_.clone_file(from, to); }
    Result<std::uint64_t> next_data(int fd, std::uint64_t offset, std::uint64_t end) override {
        return inner_.next_data(fd, offset, end);
    }
    Result<std::uint64_t> next_hole(int fd, std::uint64_t offset, std::uint64_t end) override {
        return inner_.next_hole(fd, offset, end);
    }
    Result<void> truncate(int fd, std::uint64_t length) override { return inner_.truncate(fd, length); }
    Result<bool> allocate(int fd, std::uint64_t offset, std::uint64_t n) override {
        return inner_.allocate(fd, offset, n);
    }
    Result<bool> punch_hole(int fd, std::uint64_t offset, std::uint64_t n) override {
        return inner_.punch_hole(fd, offset, n);
    }
    Result<void> sync(int fd) override { return inner_.sync(fd); }
    Result<void> sync_data(int fd) override { return inner_.sync_data(fd); }
    Result<FileStatus> status(int fd) override { return inner_.status(fd); }
    Result<FileStatus> status_of_path(const std::string& path) override { return inner_.status_of_path(path); }
    Result<std::string> resolve(const std::string& path) override { return inner_.resolve(path); }
    Result<void> set_owner(int fd, uid_t owner, gid_t group) override { return inner_.set_owner(fd, owner, group); }
    Result<void> set_mode(int fd, mode_t mode) override { return inner_.set_mode(fd, mode); }
    Result<std::vector<std::string>> xattr_names(int fd) override { return inner_.xattr_names(fd); }
    Result<std::optional<Bytes>> xattr_get(int fd, const std::string& name) override {
        return inner_.xattr_get(fd, name);
    }
    Result<void> xattr_set(int fd, const std::string& name, const Bytes& value) override {
        return inner_.xattr_set(fd, name, value);
    }
    Result<void> xattr_remove(int fd, const std::string& name) override { return inner_.xattr_remove(fd, name); }
    Result<void> copy_platform_metadata(int from, int to) override { return inner_.copy_platform_metadata(from, to); }
    bool can_write_folder(const std::string& dir) override { return inner_.can_write_folder(dir); }
    Result<std::optional<int>> create_unnamed(const std::string& dir) override { return inner_.create_unnamed(dir); }
    Result<int> create_new(const std::string& path) override { return inner_.create_new(path); }
    Result<bool> clone_to_new(const std::string& from, const std::string& to) override {
        return inner_.clone_to_new(from, to);
    }
    Result<int> open_own(const std::string& path) override { return inner_.open_own(path); }
    Result<int> open_to_read(const std::string& path) override { return inner_.open_to_read(path); }
    Result<void> link_unnamed(int fd, const std::string& path) override { return inner_.link_unnamed(fd, path); }
    Result<void> rename(const std::string& from, const std::string& to) override { return inner_.rename(from, to); }
    Result<void> remove(const std::string& path) override { return inner_.remove(path); }
    void close(int fd) override { inner_.close(fd); }
    Result<void> sync_folder(const std::string& dir) override { return inner_.sync_folder(dir); }
    Result<void> make_folders(const std::string& dir) override { return inner_.make_folders(dir); }
    Result<std::vector<std::string>> folder_names_holding(const std::string& dir, std::string_view part) override {
        return inner_.folder_names_holding(dir, part);
    }
    bool is_own_regular_file(const std::string& path) override { return inner_.is_own_regular_file(path); }
    bool written_elsewhere(int fd) override { return inner_.written_elsewhere(fd); }

protected:
    RewriteIo& inner_;
};

}  // namespace tw
