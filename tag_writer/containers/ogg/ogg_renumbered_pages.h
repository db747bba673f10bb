#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/result.h"
#include "disk/file_image.h"

namespace tw::ogg {

// The pages after the header pages of an Ogg stream, as they read once the
// number of header pages has changed: every page of the stream gets its
// sequence number moved by the same amount and its checksum moved by what
// that change makes, while the bytes are streamed from the old file. A page
// whose stored checksum was already wrong stays exactly as wrong, so a
// checker still finds the same damaged page and its content is never passed
// off as verified. Pages of other streams, and anything after the last page
// that parses, pass through unchanged.
class RenumberedPages final : public DerivedRange {
public:
    // Indexes the stream's pages in `length` bytes from `start` of the old
    // file by reading their headers only.
    static Result<std::shared_ptr<const RenumberedPages>> index(const ByteSource& original, std::uint64_t start,
                                                                std::uint64_t length, std::uint32_t serial,
                                                                std::uint32_t sequence_shift);

    std::uint64_t length() const override { return length_; }
    Result<Bytes> read(const ByteSource& original, std::uint64_t offset, std::size_t n) const override;

    std::size_t pages() const { return pages_.size(); }

private:
    struct Spot {
        std::uint64_t offset = 0;  // within the range
        std::uint32_t length = 0;
    };

    RenumberedPages(std::uint64_t start, std::uint64_t length, std::uint32_t shift)
        : start_(start), length_(length), shift_(shift) {}

    std::uint64_t start_;
    std::uint64_t length_;
    std::uint32_t shift_;
    std::vector<Spot> pages_;
};

}  // namespace tw::ogg
