#include "disk/file_image.h"

#include "core/byte_reader.h"
#include "core/messages.h"

namespace tw {

using Kind = FileImage::Piece::Kind;

FileImage::FileImage(const ByteSource& original) : original_(original), size_(original.size()) {
    if (size_ > 0) pieces_.push_back(Piece{Kind::kept, 0, size_, nullptr, nullptr});
}

Result<FileImage> FileImage::of_pieces(const ByteSource& original, std::vector<Piece> pieces) {
    FileImage image(original);
    std::uint64_t size = 0;
    for (const Piece& p : pieces) {
        bool fits = p.length > 0;
        switch (p.kind) {
            case Kind::kept:
                fits = fits && p.offset <= original.size() && p.length <= original.size() - p.offset;
                break;
            case Kind::made: fits = fits && p.offset == 0 && p.bytes && p.bytes->size() == p.length; break;
            case Kind::derived:
                fits =
                    fits && p.derived && p.offset <= p.derived->length() && p.length <= p.derived->length() - p.offset;
                break;
        }
        if (!fits || p.length > ~std::uint64_t{0} - size) return fail(ErrorKind::truncated, kInvalidSize);
        size += p.length;
    }
    image.pieces_ = std::move(pieces);
    image.size_ = size;
    return image;
}

std::size_t FileImage::split_at(std::uint64_t offset) {
    std::uint64_t start = 0;
    for (std::size_t i = 0; i < pieces_.size(); ++i) {
        Piece& p = pieces_[i];
        if (offset == start) return i;
        if (offset < start + p.length) {
            std::uint64_t head = offset - start;
            Piece tail = p;
            tail.length = p.length - head;
            if (p.kind == Kind::made) {
                auto h = static_cast<std::ptrdiff_t>(head);
                tail.bytes = std::make_shared<const Bytes>(p.bytes->begin() + h, p.bytes->end());
                p.bytes = std::make_shared<const Bytes>(p.bytes->begin(), p.bytes->begin() + h);
            } else {
                tail.offset = p.offset + head;
            }
            p.length = head;
            pieces_.insert(pieces_.begin() + static_cast<std::ptrdiff_t>(i + 1), std::move(tail));
            return i + 1;
        }
        start += p.length;
    }
    return pieces_.size();
}

Result<void> FileImage::splice(std::uint64_t offset, std::uint64_t remove, Bytes insert) {
    if (offset > size_ || remove > size_ - offset) return fail(ErrorKind::truncated, kInvalidSize);
    std::size_t first = split_at(offset);
    std::size_t last = split_at(offset + remove);
    pieces_.erase(pieces_.begin() + static_cast<std::ptrdiff_t>(first),
                  pieces_.begin() + static_cast<std::ptrdiff_t>(last));
    size_ = size_ - remove + insert.size();
    if (!insert.empty()) {
        std::uint64_t len = insert.size();
        pieces_.insert(pieces_.begin() + static_cast<std::ptrdiff_t>(first),
                       Piece{Kind::made, 0, len, std::make_shared<const Bytes>(std::move(insert)), nullptr});
    }
    return {};
}

Result<void> FileImage::splice_derived(std::uint64_t offset, std::uint64_t remove,
                                       std::shared_ptr<const DerivedRange> range) {
    TW_CHECK(splice(offset, remove, {}));
    const std::uint64_t len = range->length();
    if (len == 0) return {};
    std::size_t at = split_at(offset);
    pieces_.insert(pieces_.begin() + static_cast<std::ptrdiff_t>(at),
                   Piece{Kind::derived, 0, len, nullptr, std::move(range)});
    size_ += len;
    return {};
}

Result<Bytes> FileImage::read_at(std::uint64_t offset, std::size_t n) const {
    Bytes out;
    std::uint64_t start = 0;
    for (const Piece& p : pieces_) {
        if (out.size() == n) break;
        std::uint64_t end = start + p.length;
        if (offset < end) {
            std::uint64_t from = offset > start ? offset - start : 0;
            std::uint64_t want = std::min<std::uint64_t>(p.length - from, n - out.size());
            if (p.kind == Kind::made) {
                auto b = p.bytes->begin() + static_cast<std::ptrdiff_t>(from);
                out.insert(out.end(), b, b + static_cast<std::ptrdiff_t>(want));
            } else {
                Bytes got = p.kind == Kind::kept
                                ? TW_TRY(original_.read_at(p.offset + from, static_cast<std::size_t>(want)))
                                : TW_TRY(p.derived->read(original_, p.offset + from, static_cast<std::size_t>(want)));
                if (got.size() != want) return fail(ErrorKind::truncated, kInvalidSize);
                append(out, got);
            }
            offset = end;
        }
        start = end;
    }
    return out;
}

bool FileImage::unchanged() const {
    if (size_ != original_.size()) return false;
    if (size_ == 0) return true;
    return pieces_.size() == 1 && pieces_[0].kind == Kind::kept && pieces_[0].offset == 0;
}

}  // namespace tw
