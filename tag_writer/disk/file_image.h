#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/byte_source.h"

namespace tw {

// The new content of a track, described as pieces: ranges of the old file
// (the audio, kept where it is) and bytes made by a writer. Writers edit the
// image as if it were the file; nothing reaches the disk until the rewrite
// module carries the finished image out. Reading the image reads through to
// the old file for kept ranges.
// Bytes computed from the old file while the new one is written, for
// content too large to hold (Ogg pages renumbered and re-checksummed, say).
class DerivedRange {
public:
    virtual ~DerivedRange() = default;
    virtual std::uint64_t length() const = 0;
    // Bytes [offset, offset + n) of the range, n within it.
    virtual Result<Bytes> read(const ByteSource& original, std::uint64_t offset, std::size_t n) const = 0;
};

class FileImage final : public ByteSource {
public:
    struct Piece {
        enum class Kind { kept, made, derived };
        Kind kind = Kind::kept;
        std::uint64_t offset = 0;  // kept: offset in the old file; derived: offset in the range
        std::uint64_t length = 0;
        std::shared_ptr<const Bytes> bytes;           // made
        std::shared_ptr<const DerivedRange> derived;  // derived
    };

    explicit FileImage(const ByteSource& original);

    // An image of the given pieces over `original`, each checked: a kept
    // range within `original`, made bytes of the piece's length, a derived
    // stretch within its range, no empty piece.
    static Result<FileImage> of_pieces(const ByteSource& original, std::vector<Piece> pieces);

    std::uint64_t size() const override { return size_; }
    Result<Bytes> read_at(std::uint64_t offset, std::size_t n) const override;

    // Replaces `remove` bytes at `offset` with `insert`. The range must lie
    // within the image.
    Result<void> splice(std::uint64_t offset, std::uint64_t remove, Bytes insert);
    // Replaces `remove` bytes at `offset` with a whole derived range.
    Result<void> splice_derived(std::uint64_t offset, std::uint64_t remove, std::shared_ptr<const DerivedRange> range);
    Result<void> truncate(std::uint64_t new_size) { return splice(new_size, size_ - std::min(new_size, size_), {}); }

    const std::vector<Piece>& pieces() const { return pieces_; }
    const ByteSource& original() const { return original_; }

    // True when the image is exactly the old file.
    bool unchanged() const;

private:
    // Splits the piece that covers `offset` so that a piece starts there;
    // returns the index of that piece (pieces_.size() at the end).
    std::size_t split_at(std::uint64_t offset);

    const ByteSource& original_;
    std::vector<Piece> pieces_;
    std::uint64_t size_ = 0;
};

}  // namespace tw
