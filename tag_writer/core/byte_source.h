#pragma once

#include <cstdint>
#include <string>

#include "core/bytes.h"
#include "core/result.h"

namespace tw {

// Random-access, read-only bytes: a track on disk, a file in memory, or a file
// being rebuilt (save/file_image.h). Readers pull only the parts they need, so
// the audio of a large track is never loaded.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual std::uint64_t size() const = 0;
    // Up to `n` bytes from `offset`; fewer only at the end of the source.
    virtual Result<Bytes> read_at(std::uint64_t offset, std::size_t n) const = 0;

    // Exactly `n` bytes from `offset`, or `error_if_short`.
    Result<Bytes> read_exact(std::uint64_t offset, std::uint64_t n, const char* error_if_short) const;
};

class MemorySource final : public ByteSource {
public:
    explicit MemorySource(Bytes data) : data_(std::move(data)) {}
    std::uint64_t size() const override { return data_.size(); }
    Result<Bytes> read_at(std::uint64_t offset, std::size_t n) const override;
    const Bytes& data() const { return data_; }

private:
    Bytes data_;
};

// An open file descriptor, read with pread. Owns the descriptor and closes it.
class FileSource final : public ByteSource {
public:
    enum class Mode { read_only, read_write };

    // Opens without creating or truncating. The error is the bare
    // operating-system error ("No such file or directory (os error 2)").
    static Result<FileSource> open(const std::string& path, Mode mode);

    FileSource(FileSource&& other) noexcept;
    FileSource& operator=(FileSource&& other) noexcept;
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;
    ~FileSource() override;

    std::uint64_t size() const override { return size_; }
    Result<Bytes> read_at(std::uint64_t offset, std::size_t n) const override;
    int fd() const { return fd_; }
    const std::string& path() const { return path_; }

private:
    FileSource(int fd, std::uint64_t size, std::string path) : fd_(fd), size_(size), path_(std::move(path)) {}
    int fd_ = -1;
    std::uint64_t size_ = 0;
    std::string path_;
};

}  // namespace tw
