// The save journal's bytes: what is written reads back, anything damaged reads
// as no journal, and the chunks of a move come in a safe order.
#include <gtest/gtest.h>

#include "disk/journal_format.h"
#include "support/bytes.h"
#include "support/journal_header.h"

namespace tw {
namespace {

using namespace tw::testing;

TEST(JournalFormat, HeaderAndProgressComeBackAsWritten) {
    const JournalHeader header = sample_header();
    const Bytes bytes = encode_journal_header(header);
    ASSERT_EQ(bytes.size(), header.data_offset);
    EXPECT_EQ(journal_header_length(bytes), header.data_offset);
    EXPECT_EQ(decode_journal_header(bytes), header);

    const JournalProgress progress{7, 1, 12, true, false};
    EXPECT_EQ(decode_journal_progress(encode_journal_progress(progress, bytes), bytes), progress);
    const JournalProgress done{8, 3, 0, false, true};
    EXPECT_EQ(decode_journal_progress(encode_journal_progress(done, bytes), bytes), done);
    EXPECT_NE(journal_progress_offset(7), journal_progress_offset(8));  // written in turn
}

// Anything not exactly as written reads as no journal (or no progress), so a
// damaged journal is never carried out.
TEST(JournalFormat, DamagedBytesAreNotAJournal) {
    const JournalHeader header = sample_header();
    const Bytes bytes = encode_journal_header(header);
    const Bytes record = encode_journal_progress(JournalProgress{1, 0, 0, false, false}, bytes);

    auto header_with = [&](auto change) {
        JournalHeader h = header;
        change(h);
        return decode_journal_header(encode_journal_header(h));
    };
    EXPECT_FALSE(decode_journal_header(ByteView(bytes).first(bytes.size() - 1)));
    EXPECT_FALSE(header_with([](JournalHeader& h) { h.steps[1].length = 99801; }));            // past the track
    EXPECT_FALSE(header_with([](JournalHeader& h) { h.steps[1].from = ~std::uint64_t{0}; }));  // wraps
    EXPECT_FALSE(header_with([](JournalHeader& h) { h.steps[2].length = 501; }));              // past the data
    EXPECT_FALSE(header_with([](JournalHeader& h) { h.steps[0].length = 5; }));                // neither length
    EXPECT_FALSE(header_with([](JournalHeader& h) { h.chunk = 0; }));
    Bytes bad_magic = bytes;
    bad_magic[0] ^= 1;
    EXPECT_FALSE(decode_journal_header(bad_magic));

    // A record belongs to the header it was written under.
    Bytes other = bytes;
    other[20] ^= 1;
    EXPECT_FALSE(decode_journal_progress(record, other));
    for (std::size_t i = 0; i < record.size(); i += 7) {
        Bytes torn = record;
        torn[i] ^= 0x40;
        EXPECT_FALSE(decode_journal_progress(torn, bytes)) << i;
    }
    Bytes zeros(kJournalProgressSize, 0);
    EXPECT_FALSE(decode_journal_progress(zeros, bytes));  // never sealed
}

// The chunks of a move cover it once, and none writes over the source of a
// chunk still to come: carried out in order, they move the bytes whole.
TEST(JournalFormat, MoveChunksCoverTheMoveInASafeOrder) {
    struct Case {
        std::uint64_t from, to, length, chunk;
    };
    for (const auto& c : std::vector<Case>{{300, 500, 9970, 1000},  // towards the end, overlapping
                                           {500, 300, 9970, 1000},  // towards the start, overlapping
                                           {0, 5000, 3000, 1000},   // apart
                                           {10, 11, 7, 3},          // one byte, chunks larger than the shift
                                           {100, 40, 1, 4096}}) {
        SCOPED_TRACE(std::to_string(c.from) + "->" + std::to_string(c.to));
        const JournalStep move{JournalStep::Kind::move, c.from, c.to, c.length};
        Bytes file(c.from + c.to + c.length + 1);
        for (std::size_t i = 0; i < file.size(); ++i) file[i] = static_cast<std::uint8_t>(i * 7 + 3);
        const Bytes before = file;
        std::uint64_t covered = 0;
        for (std::uint64_t i = 0; i < move_chunk_count(move, c.chunk); ++i) {
            const MoveChunk chunk = move_chunk_at(move, c.chunk, i);
            EXPECT_EQ(chunk.to - chunk.from, c.to - c.from);
            EXPECT_EQ(chunk.overlaps(), (c.from < c.to ? c.to - c.from : c.from - c.to) < chunk.length);
            const Bytes piece(file.begin() + static_cast<std::ptrdiff_t>(chunk.from),
                              file.begin() + static_cast<std::ptrdiff_t>(chunk.from + chunk.length));
            std::copy(piece.begin(), piece.end(), file.begin() + static_cast<std::ptrdiff_t>(chunk.to));
            covered += chunk.length;
        }
        EXPECT_EQ(covered, c.length);
        EXPECT_TRUE(std::equal(before.begin() + static_cast<std::ptrdiff_t>(c.from),
                               before.begin() + static_cast<std::ptrdiff_t>(c.from + c.length),
                               file.begin() + static_cast<std::ptrdiff_t>(c.to)));
    }
}

}  // namespace
}  // namespace tw
