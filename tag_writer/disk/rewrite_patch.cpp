#include "disk/rewrite_patch.h"

#include <deque>

#include "core/messages.h"

namespace tw {

namespace {

// Differing stretches closer than this are written as one.
constexpr std::size_t kJoinGap = 32;

// A stretch of a made piece whose bytes differ from the track's.
struct Difference {
    std::uint64_t at = 0;  // in the track
    std::size_t from = 0;  // in the piece
    std::size_t length = 0;
};

// Compares the part of a made piece that lies within the old file with the
// track, one chunk at a time.
Result<void> find_differences(const PlacedPiece& piece, std::uint64_t old_size, int fd, Streamer& streamer,
                              std::vector<Difference>& out) {
    const std::uint64_t within = piece.at < old_size ? std::min(piece.length, old_size - piece.at) : 0;
    Bytes old(static_cast<std::size_t>(std::min<std::uint64_t>(std::max<std::uint64_t>(within, 1), streamer.chunk())));
    std::optional<Difference> open;
    for (std::uint64_t base = 0; base < within; base += old.size()) {
        const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(old.size(), within - base));
        const std::size_t got = TW_TRY(streamer.io().read(fd, old.data(), n, piece.at + base));
        if (got != n) return fail(ErrorKind::track_changed, kTrackChanged);
        const std::uint8_t* now = piece.bytes->data() + base;
        for (std::size_t i = 0; i < n; ++i) {
            if (now[i] == old[i]) continue;
            const auto at = static_cast<std::size_t>(base + i);
            if (open && at - (open->from + open->length) <= kJoinGap) {
                open->length = at + 1 - open->from;
            } else {
                if (open) out.push_back(*open);
                open = Difference{piece.at + at, at, 1};
            }
        }
    }
    if (open) out.push_back(*open);
    // What lies past the old end is new in any case.
    if (within < piece.length) {
        out.push_back(Difference{piece.at + within, static_cast<std::size_t>(within),
                                 static_cast<std::size_t>(piece.length - within)});
    }
    return {};
}

}  // namespace

bool fits_in_place(const std::vector<PlacedPiece>& pieces) {
    for (const auto& piece : pieces) {
        if (piece.kind == PlacedPiece::Kind::derived) return false;
        if (piece.kind == PlacedPiece::Kind::kept && !piece.stays()) return false;
    }
    return true;
}

Result<void> patch_in_place(const std::vector<PlacedPiece>& pieces, const FileImage& image, const FileSource& track,
                            const FileStatus& status, Streamer& streamer, const JournalSettings& settings) {
    JournaledChange change;
    change.new_size = image.size();
    if (change.new_size > status.size) change.steps.push_back({JournalStep::Kind::set_length, 0, 0, change.new_size});
    std::deque<Bytes> stretches;  // the journal's data points into these
    std::uint64_t data_at = 0;
    for (const auto& piece : pieces) {
        if (piece.kind != PlacedPiece::Kind::made) continue;
        std::vector<Difference> differences;
        TW_CHECK(find_differences(piece, status.size, track.fd(), streamer, differences));
        for (const auto& d : differences) {
            const auto begin = piece.bytes->begin() + static_cast<std::ptrdiff_t>(d.from);
            stretches.emplace_back(begin, begin + static_cast<std::ptrdiff_t>(d.length));
            change.data.push_back({JournalData::Kind::bytes, &stretches.back(), 0, 0, nullptr});
            change.steps.push_back({JournalStep::Kind::write, data_at, d.at, d.length});
            data_at += d.length;
        }
    }
    if (change.new_size < status.size) change.steps.push_back({JournalStep::Kind::set_length, 0, 0, change.new_size});
    if (change.steps.empty()) return {};  // the made bytes are those on disk already
    return carry_out_journaled(change, image, track, status, streamer, settings);
}

}  // namespace tw
