#include "save/file_image.h"

#include "core/byte_reader.h"

namespace tw {

FileImage::FileImage(const ByteSource& original) : original_(original), size_(original.size()) {
    if (size_ > 0) pieces_.push_back(Piece{true, 0, size_, nullptr});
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
            if (p.kept) {
                tail.source_offset = p.source_offset + head;
            } else {
                auto h = static_cast<std::ptrdiff_t>(head);
                tail.bytes = std::make_shared<const Bytes>(p.bytes->begin() + h, p.bytes->end());
                p.bytes = std::make_shared<const Bytes>(p.bytes->begin(), p.bytes->begin() + h);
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
    if (offset > size_ || remove > size_ - offset) return fail(kInvalidSize);
    std::size_t first = split_at(offset);
    std::size_t last = split_at(offset + remove);
    pieces_.erase(pieces_.begin() + static_cast<std::ptrdiff_t>(first),
                  pieces_.begin() + static_cast<std::ptrdiff_t>(last));
    size_ = size_ - remove + insert.size();
    if (!insert.empty()) {
        std::uint64_t len = insert.size();
        pieces_.insert(pieces_.begin() + static_cast<std::ptrdiff_t>(first),
                       Piece{false, 0, len, std::make_shared<const Bytes>(std::move(insert))});
    }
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
            if (p.kept) {
                Bytes got = TW_TRY(original_.read_at(p.source_offset + from, static_cast<std::size_t>(want)));
                if (got.size() != want) return fail(kInvalidSize);
                append(out, got);
            } else {
                auto b = p.bytes->begin() + static_cast<std::ptrdiff_t>(from);
                out.insert(out.end(), b, b + static_cast<std::ptrdiff_t>(want));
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
    return pieces_.size() == 1 && pieces_[0].kept && pieces_[0].source_offset == 0;
}

}  // namespace tw
