#include "disk/stacked_image.h"

#include <algorithm>
#include <vector>

#include "core/messages.h"

namespace tw {

namespace {

using Piece = FileImage::Piece;
using Kind = Piece::Kind;

// A derived range of an upper layer: computed from the lower image it was
// planned on, whatever source the save hands it.
class DerivedThroughLower final : public DerivedRange {
public:
    DerivedThroughLower(std::shared_ptr<const DerivedRange> range, std::shared_ptr<const FileImage> lower)
        : range_(std::move(range)), lower_(std::move(lower)) {}

    std::uint64_t length() const override { return range_->length(); }
    Result<Bytes> read(const ByteSource&, std::uint64_t offset, std::size_t n) const override {
        return range_->read(*lower_, offset, n);
    }

private:
    std::shared_ptr<const DerivedRange> range_;
    std::shared_ptr<const FileImage> lower_;
};

// Appends `piece`, joined to the last one where it continues it.
void append_piece(std::vector<Piece>& out, Piece piece) {
    if (piece.length == 0) return;
    if (!out.empty()) {
        Piece& last = out.back();
        if (last.kind == piece.kind) {
            if (piece.kind == Kind::kept && last.offset + last.length == piece.offset) {
                last.length += piece.length;
                return;
            }
            if (piece.kind == Kind::derived && last.derived == piece.derived &&
                last.offset + last.length == piece.offset) {
                last.length += piece.length;
                return;
            }
            if (piece.kind == Kind::made) {
                Bytes joined = *last.bytes;
                append(joined, *piece.bytes);
                last.length = joined.size();
                last.bytes = std::make_shared<const Bytes>(std::move(joined));
                return;
            }
        }
    }
    out.push_back(std::move(piece));
}

// Bytes [from, from + n) of a made piece, as a piece of their own.
Piece made_slice(const Piece& piece, std::uint64_t from, std::uint64_t n) {
    if (from == 0 && n == piece.length) return piece;
    const auto begin = piece.bytes->begin() + static_cast<std::ptrdiff_t>(from);
    return Piece{Kind::made, 0, n, std::make_shared<const Bytes>(begin, begin + static_cast<std::ptrdiff_t>(n)),
                 nullptr};
}

}  // namespace

Result<FileImage> flatten_onto_lower(const FileImage& upper, std::shared_ptr<const FileImage> lower) {
    if (&upper.original() != lower.get()) return fail(ErrorKind::format, kInvalidSize);
    const std::vector<Piece>& below = lower->pieces();
    // Where each piece of the lower image starts, and its end.
    std::vector<std::uint64_t> starts;
    starts.reserve(below.size() + 1);
    std::uint64_t at = 0;
    for (const Piece& p : below) {
        starts.push_back(at);
        at += p.length;
    }
    starts.push_back(at);

    std::vector<Piece> out;
    for (const Piece& piece : upper.pieces()) {
        switch (piece.kind) {
            case Kind::made: append_piece(out, piece); break;
            case Kind::derived:
                append_piece(out, Piece{Kind::derived, piece.offset, piece.length, nullptr,
                                        std::make_shared<const DerivedThroughLower>(piece.derived, lower)});
                break;
            case Kind::kept: {
                const std::uint64_t begin = piece.offset;
                if (begin > at || piece.length > at - begin) return fail(ErrorKind::truncated, kInvalidSize);
                const std::uint64_t end = begin + piece.length;
                // The first lower piece that ends after `begin`.
                auto index =
                    static_cast<std::size_t>(std::upper_bound(starts.begin(), starts.end(), begin) - starts.begin()) -
                    1;
                for (std::uint64_t pos = begin; pos < end; ++index) {
                    const Piece& p = below[index];
                    const std::uint64_t within = pos - starts[index];
                    const std::uint64_t n = std::min(p.length - within, end - pos);
                    if (p.kind == Kind::made) {
                        append_piece(out, made_slice(p, within, n));
                    } else {
                        append_piece(out, Piece{p.kind, p.offset + within, n, nullptr, p.derived});
                    }
                    pos += n;
                }
                break;
            }
        }
    }
    return FileImage::of_pieces(lower->original(), std::move(out));
}

}  // namespace tw
