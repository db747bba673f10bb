#include "core/byte_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace tw {

Result<Bytes> ByteSource::read_exact(std::uint64_t offset, std::uint64_t n, const char* error_if_short) const {
    if (offset > size() || n > size() - offset) return fail(error_if_short);
    auto bytes = TW_TRY(read_at(offset, static_cast<std::size_t>(n)));
    if (bytes.size() != n) return fail(error_if_short);
    return bytes;
}

Result<Bytes> MemorySource::read_at(std::uint64_t offset, std::size_t n) const {
    if (offset >= data_.size()) return Bytes{};
    std::size_t start = static_cast<std::size_t>(offset);
    std::size_t count = std::min(n, data_.size() - start);
    return Bytes(data_.begin() + static_cast<std::ptrdiff_t>(start),
                 data_.begin() + static_cast<std::ptrdiff_t>(start + count));
}

Result<FileSource> FileSource::open(const std::string& path, Mode mode) {
    int flags = (mode == Mode::read_write ? O_RDWR : O_RDONLY) | O_CLOEXEC;
    int fd = ::open(path.c_str(), flags);
    if (fd < 0) return fail(Error::from_errno(errno));
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        int err = errno;
        ::close(fd);
        return fail(Error::from_errno(err));
    }
    if (S_ISDIR(st.st_mode)) {
        ::close(fd);
        return fail(Error::from_errno(EISDIR));
    }
    return FileSource(fd, static_cast<std::uint64_t>(st.st_size), path);
}

FileSource::FileSource(FileSource&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), size_(other.size_), path_(std::move(other.path_)) {}

FileSource& FileSource::operator=(FileSource&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        size_ = other.size_;
        path_ = std::move(other.path_);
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
            return fail(Error::from_errno(errno));
        }
        if (got == 0) break;  // the file shrank under us
        done += static_cast<std::size_t>(got);
    }
    out.resize(done);
    return out;
}

}  // namespace tw
