#include "disk/rewrite_patch.h"

namespace tw {

namespace {

// A stretch of differing bytes: where it is, what was there, what goes there.
struct Difference {
    std::uint64_t at = 0;
    Bytes old;
    const std::uint8_t* now = nullptr;
};

bool is_patch(const std::vector<PlacedPiece>& pieces, std::uint64_t new_size, std::uint64_t old_size) {
    if (new_size != old_size) return false;
    for (const auto& piece : pieces) {
        if (piece.kind == PlacedPiece::Kind::derived) return false;
        if (piece.kind == PlacedPiece::Kind::kept && !piece.stays()) return false;
    }
    return true;
}

// Compares a made piece with the track one chunk at a time.
Result<void> find_differences(const PlacedPiece& piece, int fd, Streamer& streamer, std::vector<Difference>& out) {
    Bytes old(std::min<std::uint64_t>(piece.length, streamer.chunk()));
    for (std::uint64_t base = 0; base < piece.length; base += old.size()) {
        std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(old.size(), piece.length - base));
        std::size_t got = TW_TRY(streamer.io().read(fd, old.data(), n, piece.at + base));
        if (got != n) return fail(ErrorKind::track_changed, kTrackChanged);
        const std::uint8_t* now = piece.bytes->data() + base;
        std::size_t i = 0;
        while (i < n) {
            if (now[i] == old[i]) {
                ++i;
                continue;
            }
            std::size_t j = i;
            while (j < n && now[j] != old[j]) ++j;
            out.push_back(Difference{piece.at + base + i, Bytes(old.begin() + static_cast<std::ptrdiff_t>(i),
                                                                   old.begin() + static_cast<std::ptrdiff_t>(j)),
                                     now + i});
            i = j;
        }
    }
    return {};
}

// Puts back the old bytes of the first `count` differences, then flushes.
Error undo(int fd, RewriteIo& io, const std::vector<Difference>& differences, std::size_t count, const Error& cause) {
    for (std::size_t k = 0; k < count; ++k) {
        const auto& d = differences[k];
        if (auto put = io.write(fd, d.old.data(), d.old.size(), d.at); !put) return restore_failed(cause);
    }
    if (auto flushed = io.sync_data(fd); !flushed) return restore_failed(cause);
    return cause;
}

}  // namespace

Result<bool> patch_in_place(const std::vector<PlacedPiece>& pieces, std::uint64_t new_size, const FileSource& track,
                            Streamer& streamer) {
    if (!is_patch(pieces, new_size, track.size())) return false;
    RewriteIo& io = streamer.io();
    const int fd = track.fd();
    std::vector<Difference> differences;
    for (const auto& piece : pieces) {
        if (piece.kind == PlacedPiece::Kind::made) TW_CHECK(find_differences(piece, fd, streamer, differences));
    }
    if (differences.empty()) return true;
    for (std::size_t k = 0; k < differences.size(); ++k) {
        const auto& d = differences[k];
        if (auto wrote = io.write(fd, d.now, d.old.size(), d.at); !wrote) {
            return fail(undo(fd, io, differences, k + 1, wrote.error()));
        }
    }
    if (auto flushed = io.sync_data(fd); !flushed) {
        return fail(undo(fd, io, differences, differences.size(), flushed.error()));
    }
    return true;
}

}  // namespace tw
