#pragma once

#include <cstdint>

#include "core/bytes.h"
#include "core/result.h"

namespace tw {

// Random-access, read-only bytes: a track on disk, a file in memory, or a file
// being rebuilt (disk/file_image.h). Readers pull only the parts they need, so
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

}  // namespace tw
