#include "disk/rewrite_in_place.h"

namespace tw {

namespace {

std::uint64_t end_of(const std::vector<PlacedPiece>& pieces) {
    return pieces.empty() ? 0 : pieces.back().at + pieces.back().length;
}

// Kept ranges move directly when their old places come in the same order
// as their new ones and do not overlap: then no move overwrites bytes that
// another has yet to read, as long as ranges moving towards the start go
// first to last and those moving towards the end last to first.
JournaledChange plan_change(const std::vector<PlacedPiece>& pieces, std::uint64_t old_size) {
    JournaledChange change;
    change.new_size = end_of(pieces);
    std::vector<const PlacedPiece*> moves;
    std::vector<const PlacedPiece*> from_journal;
    std::uint64_t last_source_end = 0;
    for (const auto& piece : pieces) {
        if (piece.stays() || piece.length == 0) continue;  // never written: its place is its own
        if (piece.kind == PlacedPiece::Kind::kept && piece.source >= last_source_end) {
            moves.push_back(&piece);
            last_source_end = piece.source + piece.length;
        } else {
            from_journal.push_back(&piece);
        }
    }
    if (change.new_size > old_size) {
        change.steps.push_back({JournalStep::Kind::set_length, 0, 0, change.new_size});
    }
    for (const PlacedPiece* piece : moves) {
        if (piece->at < piece->source) {
            change.steps.push_back({JournalStep::Kind::move, piece->source, piece->at, piece->length});
        }
    }
    for (auto it = moves.rbegin(); it != moves.rend(); ++it) {
        if ((*it)->at > (*it)->source) {
            change.steps.push_back({JournalStep::Kind::move, (*it)->source, (*it)->at, (*it)->length});
        }
    }
    std::uint64_t data_at = 0;
    for (const PlacedPiece* piece : from_journal) {
        JournalData data;
        switch (piece->kind) {
            case PlacedPiece::Kind::kept:
                data = {JournalData::Kind::track, nullptr, piece->source, piece->length, nullptr};
                break;
            case PlacedPiece::Kind::made: data = {JournalData::Kind::bytes, piece->bytes, 0, 0, nullptr}; break;
            case PlacedPiece::Kind::derived:
                data = {JournalData::Kind::derived, nullptr, piece->source, piece->length, piece->derived};
                break;
        }
        change.data.push_back(data);
        change.steps.push_back({JournalStep::Kind::write, data_at, piece->at, piece->length});
        data_at += piece->length;
    }
    if (change.new_size < old_size) {
        change.steps.push_back({JournalStep::Kind::set_length, 0, 0, change.new_size});
    }
    return change;
}

}  // namespace

Result<void> rewrite_in_place(const FileImage& image, const std::vector<PlacedPiece>& pieces, const FileSource& track,
                              const FileStatus& status, Streamer& streamer, const JournalSettings& settings) {
    const JournaledChange change = plan_change(pieces, status.size);
    return carry_out_journaled(change, image, track, status, streamer, settings);
}

}  // namespace tw
