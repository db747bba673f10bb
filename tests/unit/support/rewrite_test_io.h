// A RewriteIo for tests of the rewrite: counts every call as a step and can
// fail a chosen step (or every step from it on) with a chosen error, refuse
// some calls always, pretend that the folder takes no new file, stand in for
// a reflink by copying, and records what was written and the largest buffer
// any call used.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <dirent.h>
#include <fcntl.h>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "disk/file_image.h"
#include "disk/rewrite_io.h"

namespace tw::testing {

class TestIo final : public ForwardingRewriteIo {
public:
    TestIo() : ForwardingRewriteIo(system_rewrite_io()) {}

    // The step (1-based) that fails; 0 for none. With `keep_failing`, every
    // later step fails too.
    int fail_at = 0;
    int fail_errno = EIO;
    bool keep_failing = false;
    // The failing write puts down its first half before it fails: a write
    // cut short by a kill or a power cut.
    bool tear_writes = false;
    // Calls that always fail with the given error.
    std::map<std::string, int> refuse;
    std::optional<bool> folder_writable;
    // Called with each call's name before it is made: another program acting
    // in the middle of a save.
    std::function<void(const std::string&)> before_step;
    // An extended attribute that can never be set (EPERM): a security label, say.
    std::string refuse_xattr;
    // A folder in which no file can be made (EACCES), though it looks writable.
    std::string refuse_files_in;
    bool emulate_clone = false;

    int steps = 0;
    bool injected = false;
    std::vector<std::string> log;
    std::uint64_t bytes_written = 0;
    std::uint64_t bytes_copied = 0;
    std::size_t largest_read = 0;
    std::size_t largest_write = 0;

    int count(const std::string& name) const {
        int n = 0;
        for (const auto& s : log) n += s == name;
        return n;
    }

    Result<std::size_t> read(int fd, std::uint8_t* into, std::size_t n, std::uint64_t offset) override {
        TW_CHECK(step("read"));
        largest_read = std::max(largest_read, n);
        return inner_.read(fd, into, n, offset);
    }
    Result<void> write(int fd, const std::uint8_t* data, std::size_t n, std::uint64_t offset) override {
        if (auto stepped = step("write"); !stepped) {
            if (tear_writes && steps == fail_at) (void)inner_.write(fd, data, n / 2, offset);
            return stepped;
        }
        largest_write = std::max(largest_write, n);
        bytes_written += n;
        return inner_.write(fd, data, n, offset);
    }
    Result<std::optional<std::uint64_t>> copy(int from, std::uint64_t from_offset, int to, std::uint64_t to_offset,
                                              std::uint64_t n) override {
        TW_CHECK(step("copy"));
        auto copied = TW_TRY(inner_.copy(from, from_offset, to, to_offset, n));
        if (copied) bytes_copied += *copied;
        return copied;
    }
    Result<bool> clone_file(int from, int to) override {
        TW_CHECK(step("clone_file"));
        if (!emulate_clone) return inner_.clone_file(from, to);
        // A copy of every byte: what a reflink looks like from above.
        struct stat st {};
        if (::fstat(from, &st) != 0) return fail(Error::from_errno(errno));
        const auto size = static_cast<std::uint64_t>(st.st_size);
        TW_CHECK(inner_.truncate(to, size));
        for (std::uint64_t at = 0; at < size;) {
            auto copied = TW_TRY(inner_.copy(from, at, to, at, size - at));
            if (!copied || *copied == 0) return fail(Error::from_errno(EIO));
            at += *copied;
        }
        return true;
    }
    Result<std::uint64_t> next_data(int fd, std::uint64_t offset, std::uint64_t end) override {
        TW_CHECK(step("next_data"));
        return inner_.next_data(fd, offset, end);
    }
    Result<std::uint64_t> next_hole(int fd, std::uint64_t offset, std::uint64_t end) override {
        TW_CHECK(step("next_hole"));
        return inner_.next_hole(fd, offset, end);
    }
    Result<void> truncate(int fd, std::uint64_t length) override {
        TW_CHECK(step("truncate"));
        return inner_.truncate(fd, length);
    }
    Result<bool> allocate(int fd, std::uint64_t offset, std::uint64_t n) override {
        TW_CHECK(step("allocate"));
        return inner_.allocate(fd, offset, n);
    }
    Result<bool> punch_hole(int fd, std::uint64_t offset, std::uint64_t n) override {
        TW_CHECK(step("punch_hole"));
        return inner_.punch_hole(fd, offset, n);
    }
    Result<void> sync(int fd) override {
        TW_CHECK(step("sync"));
        return inner_.sync(fd);
    }
    Result<void> sync_data(int fd) override {
        TW_CHECK(step("sync_data"));
        return inner_.sync_data(fd);
    }
    Result<FileStatus> status(int fd) override {
        TW_CHECK(step("status"));
        return inner_.status(fd);
    }
    Result<FileStatus> status_of_path(const std::string& path) override {
        TW_CHECK(step("status_of_path"));
        return inner_.status_of_path(path);
    }
    Result<std::string> resolve(const std::string& path) override {
        TW_CHECK(step("resolve"));
        return inner_.resolve(path);
    }
    Result<void> set_owner(int fd, uid_t owner, gid_t group) override {
        TW_CHECK(step("set_owner"));
        return inner_.set_owner(fd, owner, group);
    }
    Result<void> set_mode(int fd, mode_t mode) override {
        TW_CHECK(step("set_mode"));
        return inner_.set_mode(fd, mode);
    }
    Result<std::vector<std::string>> xattr_names(int fd) override {
        TW_CHECK(step("xattr_names"));
        return inner_.xattr_names(fd);
    }
    Result<std::optional<Bytes>> xattr_get(int fd, const std::string& name) override {
        TW_CHECK(step("xattr_get"));
        return inner_.xattr_get(fd, name);
    }
    Result<void> xattr_set(int fd, const std::string& name, const Bytes& value) override {
        TW_CHECK(step("xattr_set"));
        if (name == refuse_xattr) return fail(Error::from_errno(EPERM));
        return inner_.xattr_set(fd, name, value);
    }
    Result<void> xattr_remove(int fd, const std::string& name) override {
        TW_CHECK(step("xattr_remove"));
        return inner_.xattr_remove(fd, name);
    }
    Result<void> copy_platform_metadata(int from, int to) override {
        TW_CHECK(step("copy_platform_metadata"));
        return inner_.copy_platform_metadata(from, to);
    }
    bool can_write_folder(const std::string& dir) override {
        return folder_writable ? *folder_writable : inner_.can_write_folder(dir);
    }
    Result<std::optional<int>> create_unnamed(const std::string& dir) override {
        TW_CHECK(step("create_unnamed"));
        if (refused_folder(dir)) return fail(Error::from_errno(EACCES));
        return inner_.create_unnamed(dir);
    }
    Result<int> create_new(const std::string& path) override {
        TW_CHECK(step("create_new"));
        if (refused_folder(path)) return fail(Error::from_errno(EACCES));
        return inner_.create_new(path);
    }
    Result<bool> clone_to_new(const std::string& from, const std::string& to) override {
        TW_CHECK(step("clone_to_new"));
        return inner_.clone_to_new(from, to);
    }
    Result<int> open_own(const std::string& path) override {
        TW_CHECK(step("open_own"));
        return inner_.open_own(path);
    }
    Result<int> open_to_read(const std::string& path) override {
        TW_CHECK(step("open_to_read"));
        return inner_.open_to_read(path);
    }
    Result<void> link_unnamed(int fd, const std::string& path) override {
        TW_CHECK(step("link_unnamed"));
        return inner_.link_unnamed(fd, path);
    }
    Result<void> remove(const std::string& path) override {
        TW_CHECK(step("remove"));
        return inner_.remove(path);
    }
    Result<void> make_folders(const std::string& dir) override {
        TW_CHECK(step("make_folders"));
        return inner_.make_folders(dir);
    }
    Result<void> rename(const std::string& from, const std::string& to) override {
        TW_CHECK(step("rename"));
        return inner_.rename(from, to);
    }
    Result<void> sync_folder(const std::string& dir) override {
        TW_CHECK(step("sync_folder"));
        return inner_.sync_folder(dir);
    }

private:
    bool refused_folder(const std::string& path) const {
        return !refuse_files_in.empty() && path.starts_with(refuse_files_in);
    }
    Result<void> step(const char* name) {
        if (before_step) before_step(name);
        ++steps;
        log.emplace_back(name);
        if (auto it = refuse.find(name); it != refuse.end()) return fail(Error::from_errno(it->second));
        if (fail_at > 0 && (steps == fail_at || (keep_failing && steps > fail_at))) {
            injected = true;
            return fail(Error::from_errno(fail_errno));
        }
        return {};
    }
};

// A folder of its own for one test, removed afterwards.
class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "corvid-rewrite-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data());
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    std::set<std::string> names() const {
        std::set<std::string> out;
        for (const auto& entry : std::filesystem::directory_iterator(path_)) out.insert(entry.path().filename());
        return out;
    }

private:
    std::string path_;
};

inline void write_file(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline Bytes read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline std::uint64_t inode_of(const std::string& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_ino;
}

// Bytes that differ from position to position, so that a byte in the wrong
// place shows.
inline Bytes pattern_bytes(std::size_t n, std::uint32_t seed) {
    Bytes out(n);
    std::uint32_t x = seed * 2654435761u + 1;
    for (auto& b : out) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b = static_cast<std::uint8_t>(x);
    }
    return out;
}

// Bytes of the old file at another place, XORed with `key`: content computed
// from the track while the new file is written, as an Ogg page renumbering
// would be.
class XoredRange final : public DerivedRange {
public:
    XoredRange(std::uint64_t from, std::uint64_t length, std::uint8_t key) : from_(from), length_(length), key_(key) {}
    std::uint64_t length() const override { return length_; }
    Result<Bytes> read(const ByteSource& original, std::uint64_t offset, std::size_t n) const override {
        Bytes bytes = TW_TRY(original.read_exact(from_ + offset, n, "short"));
        for (auto& b : bytes) b ^= key_;
        return bytes;
    }

private:
    std::uint64_t from_;
    std::uint64_t length_;
    std::uint8_t key_;
};

}  // namespace tw::testing
