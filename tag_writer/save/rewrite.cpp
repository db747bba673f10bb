#include "save/rewrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

namespace tw {

namespace {

Error os_error() { return Error::from_errno(errno); }

Result<void> write_all(int fd, const std::uint8_t* data, std::size_t n, std::uint64_t offset) {
    std::size_t done = 0;
    while (done < n) {
        ssize_t wrote = ::pwrite(fd, data + done, n - done, static_cast<off_t>(offset + done));
        if (wrote < 0) {
            if (errno == EINTR) continue;
            return fail(os_error());
        }
        done += static_cast<std::size_t>(wrote);
    }
    return {};
}

// Copies a range of the old track into the new file, inside the kernel where
// it can, in bounded chunks otherwise.
Result<void> copy_range(int from, std::uint64_t from_offset, int to, std::uint64_t to_offset, std::uint64_t length) {
    while (length > 0) {
        off_t in = static_cast<off_t>(from_offset), out = static_cast<off_t>(to_offset);
        ssize_t n = ::copy_file_range(from, &in, to, &out, static_cast<std::size_t>(std::min<std::uint64_t>(length, 1u << 30)), 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;  // not supported here, or the source ended early: fall back
        from_offset += static_cast<std::uint64_t>(n);
        to_offset += static_cast<std::uint64_t>(n);
        length -= static_cast<std::uint64_t>(n);
    }
    Bytes buffer(std::min<std::uint64_t>(length, 1u << 20));
    while (length > 0) {
        std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(length, buffer.size()));
        ssize_t got = ::pread(from, buffer.data(), want, static_cast<off_t>(from_offset));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return fail(os_error());
        if (got == 0) return fail(Error::from_errno(EIO));  // the track shrank under us
        TW_CHECK(write_all(to, buffer.data(), static_cast<std::size_t>(got), to_offset));
        from_offset += static_cast<std::uint64_t>(got);
        to_offset += static_cast<std::uint64_t>(got);
        length -= static_cast<std::uint64_t>(got);
    }
    return {};
}

// Streams a derived range in bounded chunks.
Result<void> copy_derived(const DerivedRange& range, std::uint64_t from, std::uint64_t length, const ByteSource& original,
                          int to, std::uint64_t to_offset) {
    constexpr std::uint64_t kChunk = 1u << 20;
    while (length > 0) {
        std::size_t want = static_cast<std::size_t>(std::min(length, kChunk));
        Bytes chunk = TW_TRY(range.read(original, from, want));
        if (chunk.size() != want) return fail(Error::from_errno(EIO));
        TW_CHECK(write_all(to, chunk.data(), chunk.size(), to_offset));
        from += want;
        to_offset += want;
        length -= want;
    }
    return {};
}

// Writes only the bytes that differ; possible when every kept range stays
// where it was.
Result<bool> patch_in_place(const FileImage& image, const FileSource& track) {
    if (image.size() != track.size()) return false;
    using Kind = FileImage::Piece::Kind;
    std::uint64_t at = 0;
    for (const auto& piece : image.pieces()) {
        if (piece.kind == Kind::derived || (piece.kind == Kind::kept && piece.offset != at)) return false;
        at += piece.length;
    }
    at = 0;
    bool wrote = false;
    for (const auto& piece : image.pieces()) {
        if (piece.kind == Kind::made) {
            Bytes old = TW_TRY(track.read_exact(at, piece.length, "the track changed while it was saved"));
            const Bytes& now = *piece.bytes;
            std::size_t i = 0;
            while (i < now.size()) {
                if (now[i] == old[i]) {
                    ++i;
                    continue;
                }
                std::size_t j = i;
                while (j < now.size() && now[j] != old[j]) ++j;
                TW_CHECK(write_all(track.fd(), now.data() + i, j - i, at + i));
                wrote = true;
                i = j;
            }
        }
        at += piece.length;
    }
    if (wrote && ::fdatasync(track.fd()) != 0) return fail(os_error());
    return true;
}

class TempFile {
public:
    ~TempFile() {
        if (fd_ >= 0) ::close(fd_);
        if (!path_.empty()) ::unlink(path_.c_str());
    }
    Result<void> create(const std::string& beside) {
        std::size_t slash = beside.rfind('/');
        std::string dir = slash == std::string::npos ? "." : beside.substr(0, slash);
        std::string name = slash == std::string::npos ? beside : beside.substr(slash + 1);
        std::string pattern = dir + "/." + name + ".corvid-XXXXXX";
        int fd = ::mkstemp(pattern.data());
        if (fd < 0) return fail(os_error());
        fd_ = fd;
        path_ = pattern;
        return {};
    }
    int fd() const { return fd_; }
    const std::string& path() const { return path_; }
    // After the rename the name belongs to the track.
    void release() { path_.clear(); }

private:
    int fd_ = -1;
    std::string path_;
};

Result<void> sync_directory_of(const std::string& path) {
    std::size_t slash = path.rfind('/');
    std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return fail(os_error());
    int rc = ::fsync(fd);
    int err = errno;
    ::close(fd);
    if (rc != 0 && err != EINVAL) return fail(Error::from_errno(err));
    return {};
}

Result<void> replace_by_rename(const FileImage& image, const FileSource& track) {
    char resolved[PATH_MAX];
    if (::realpath(track.path().c_str(), resolved) == nullptr) return fail(os_error());
    const std::string target = resolved;

    struct stat st {};
    if (::fstat(track.fd(), &st) != 0) return fail(os_error());

    TempFile temp;
    TW_CHECK(temp.create(target));
    using Kind = FileImage::Piece::Kind;
    std::uint64_t at = 0;
    for (const auto& piece : image.pieces()) {
        switch (piece.kind) {
            case Kind::kept:
                TW_CHECK(copy_range(track.fd(), piece.offset, temp.fd(), at, piece.length));
                break;
            case Kind::made:
                TW_CHECK(write_all(temp.fd(), piece.bytes->data(), piece.bytes->size(), at));
                break;
            case Kind::derived:
                TW_CHECK(copy_derived(*piece.derived, piece.offset, piece.length, image.original(), temp.fd(), at));
                break;
        }
        at += piece.length;
    }
    if (::fchmod(temp.fd(), st.st_mode & 07777) != 0) return fail(os_error());
    if (::fchown(temp.fd(), st.st_uid, st.st_gid) != 0 && errno != EPERM) return fail(os_error());
    if (::fsync(temp.fd()) != 0) return fail(os_error());
    if (::rename(temp.path().c_str(), target.c_str()) != 0) return fail(os_error());
    temp.release();
    return sync_directory_of(target);
}

}  // namespace

Result<void> commit_image(const FileImage& image, const FileSource& track) {
    if (image.unchanged()) return {};
    if (TW_TRY(patch_in_place(image, track))) return {};
    return replace_by_rename(image, track);
}

}  // namespace tw
