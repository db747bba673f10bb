#include "disk/rewrite_in_place.h"

#include <algorithm>
#include <optional>

#include "disk/rewrite_temp.h"

namespace tw {

namespace {

// The in-place rewrite of one image, with what it needs to undo itself.
class InPlaceRewrite {
public:
    InPlaceRewrite(const FileImage& image, const std::vector<PlacedPiece>& pieces, const FileSource& track,
                   Streamer& streamer)
        : image_(image), pieces_(pieces), fd_(track.fd()), old_size_(track.size()), streamer_(streamer),
          io_(streamer.io()) {
        for (const auto& piece : pieces) new_size_ = piece.at + piece.length;
    }

    Result<void> run(const std::vector<std::string>& scratch_folders) {
        plan();
        TW_CHECK(stage(scratch_folders));
        if (auto changed = change(); !changed) return fail(undo(changed.error()));
        return {};
    }

private:
    // A piece copied into the scratch file before the track changes, and
    // written from there at the end.
    struct Staged {
        const PlacedPiece* piece;
        std::uint64_t scratch_offset;
    };
    // Old bytes that the rewrite overwrites or cuts off, kept for an undo.
    struct Saved {
        ByteRange range;
        std::uint64_t scratch_offset;
    };

    // Kept ranges move directly when their old places come in the same order
    // as their new ones and do not overlap: then no move overwrites bytes
    // that another has yet to read, as long as ranges moving towards the
    // start go first to last and those moving towards the end last to first.
    // Anything else (a range kept twice, ranges swapped, derived bytes that
    // may read from anywhere) is staged first.
    void plan() {
        std::uint64_t last_source_end = 0;
        std::vector<ByteRange> written;
        for (const auto& piece : pieces_) {
            if (piece.stays()) continue;  // never written: its place is its own
            written.push_back({piece.at, piece.at + piece.length});
            if (piece.kind == PlacedPiece::Kind::kept && piece.source >= last_source_end) {
                moves_.push_back(&piece);
                sources_.push_back({piece.source, piece.source + piece.length});
                last_source_end = piece.source + piece.length;
            } else if (piece.kind != PlacedPiece::Kind::made) {
                staged_.push_back(Staged{&piece, 0});
            }
        }
        // Everything of the old file that is overwritten or cut off and is
        // not itself moved is saved, so that a failure can be undone.
        if (new_size_ < old_size_) written.push_back({new_size_, old_size_});
        for (auto& range : written) range.end = std::min(range.end, old_size_);
        for (const auto& range : subtract_ranges(merge_ranges(written), merge_ranges(sources_))) {
            saved_.push_back(Saved{range, 0});
        }
    }

    Result<void> stage(const std::vector<std::string>& scratch_folders) {
        if (staged_.empty() && saved_.empty()) return {};
        scratch_.emplace(TW_TRY(TempFile::scratch(io_, scratch_folders)));
        const int to = scratch_->fd();
        std::uint64_t at = 0;
        for (auto& staged : staged_) {
            const PlacedPiece& piece = *staged.piece;
            staged.scratch_offset = at;
            if (piece.kind == PlacedPiece::Kind::kept) {
                TW_CHECK(streamer_.copy(fd_, piece.source, to, at, piece.length, Destination::zeros));
            } else {
                TW_CHECK(streamer_.copy_derived(*piece.derived, image_.original(), piece.source, piece.length, to, at));
            }
            at += piece.length;
        }
        for (auto& saved : saved_) {
            saved.scratch_offset = at;
            TW_CHECK(streamer_.copy(fd_, saved.range.start, to, at, saved.range.length(), Destination::zeros));
            at += saved.range.length();
        }
        return io_.truncate(to, at);  // so that bytes skipped as holes read as zeros
    }

    // Reserves the blocks that the new content needs before a byte moves, so
    // that a full disk stops the save here rather than half-way.
    Result<void> reserve() {
        if (new_size_ > old_size_) {
            grew_ = true;
            if (!TW_TRY(io_.allocate(fd_, old_size_, new_size_ - old_size_))) {
                TW_CHECK(io_.truncate(fd_, new_size_));
                TW_CHECK(streamer_.write_zeros(fd_, old_size_, new_size_ - old_size_));
            }
        }
        // Holes of a sparse track that will take data.
        for (const PlacedPiece* piece : moves_) {
            const std::uint64_t end = piece->source + piece->length;
            for (std::uint64_t at = piece->source; at < end;) {
                std::uint64_t data = TW_TRY(io_.next_data(fd_, at, end));
                if (data >= end) break;
                std::uint64_t hole = TW_TRY(io_.next_hole(fd_, data, end));
                if (hole <= data) hole = end;
                if (!TW_TRY(io_.allocate(fd_, piece->at + (data - piece->source), hole - data))) return {};
                at = hole;
            }
        }
        for (const auto& piece : pieces_) {
            if (piece.stays() || piece.at >= old_size_) continue;
            if (piece.kind == PlacedPiece::Kind::kept && is_moved(piece)) continue;
            if (!TW_TRY(io_.allocate(fd_, piece.at, piece.length))) return {};
        }
        return {};
    }

    bool is_moved(const PlacedPiece& piece) const {
        return std::find(moves_.begin(), moves_.end(), &piece) != moves_.end();
    }

    Result<void> change() {
        TW_CHECK(reserve());
        // Towards the start, first to last; then towards the end, last to first.
        for (const PlacedPiece* piece : moves_) {
            if (piece->at < piece->source) TW_CHECK(move(*piece));
        }
        for (auto it = moves_.rbegin(); it != moves_.rend(); ++it) {
            if ((*it)->at > (*it)->source) TW_CHECK(move(**it));
        }
        for (const auto& staged : staged_) {
            TW_CHECK(streamer_.copy(scratch_->fd(), staged.scratch_offset, fd_, staged.piece->at,
                                    staged.piece->length, Destination::old_bytes));
        }
        for (const auto& piece : pieces_) {
            if (piece.kind == PlacedPiece::Kind::made) TW_CHECK(streamer_.write(fd_, *piece.bytes, piece.at));
        }
        if (new_size_ < old_size_) {
            shrunk_ = true;
            TW_CHECK(io_.truncate(fd_, new_size_));
        }
        return io_.sync_data(fd_);
    }

    Result<void> move(const PlacedPiece& piece) {
        done_.emplace_back();
        return streamer_.move(fd_, piece.source, piece.at, piece.length, done_.back());
    }

    // Moves every moved byte back, last move first, puts back the saved
    // bytes and the old length, and flushes. Returns `cause`, or the failure
    // to restore.
    Error undo(const Error& cause) {
        for (auto it = done_.rbegin(); it != done_.rend(); ++it) {
            if (it->source_lost) return restore_failed(cause);
            MoveProgress back;
            if (!streamer_.move(fd_, it->target, it->source, it->length, back)) return restore_failed(cause);
        }
        for (const auto& saved : saved_) {
            if (!streamer_.copy(scratch_->fd(), saved.scratch_offset, fd_, saved.range.start, saved.range.length(),
                                Destination::old_bytes)) {
                return restore_failed(cause);
            }
        }
        if ((grew_ || shrunk_) && !io_.truncate(fd_, old_size_)) return restore_failed(cause);
        if (!io_.sync_data(fd_)) return restore_failed(cause);
        return cause;
    }

    const FileImage& image_;
    const std::vector<PlacedPiece>& pieces_;
    const int fd_;
    const std::uint64_t old_size_;
    std::uint64_t new_size_ = 0;
    Streamer& streamer_;
    RewriteIo& io_;

    std::vector<const PlacedPiece*> moves_;
    std::vector<ByteRange> sources_;
    std::vector<Staged> staged_;
    std::vector<Saved> saved_;
    std::optional<TempFile> scratch_;
    std::vector<MoveProgress> done_;
    bool grew_ = false;
    bool shrunk_ = false;
};

}  // namespace

Result<void> rewrite_in_place(const FileImage& image, const std::vector<PlacedPiece>& pieces,
                              const FileSource& track, const std::vector<std::string>& scratch_folders,
                              Streamer& streamer) {
    InPlaceRewrite rewrite(image, pieces, track, streamer);
    return rewrite.run(scratch_folders);
}

}  // namespace tw
