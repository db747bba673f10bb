// The save journal's bytes and the mark that names it: what is written reads
// back, anything damaged or extreme reads as nothing, and the chunks of a
// move come in a safe order.
#include <gtest/gtest.h>

#include "disk/journal_format.h"
#include "disk/save_mark.h"
#include "support/bytes.h"
#include "support/journal_header.h"
#include "support/rewrite_test_io.h"

namespace tw {
namespace {

using namespace tw::testing;

TEST(JournalFormat, HeaderAndMarkComeBackAsWritten) {
    const JournalHeader header = sample_header();
    const Bytes bytes = encode_journal_header(header);
    ASSERT_EQ(bytes.size(), header.data_offset);
    EXPECT_EQ(journal_header_length(bytes), header.data_offset);
    EXPECT_EQ(decode_journal_header(bytes), header);
    EXPECT_EQ(header.journal_length(), header.slot_offset + header.chunk);  // a move needs the slot

    SaveMark mark;
    mark.journal = "/music/.corvid-journal-65024-1234567-abcdef";
    mark.sealed_length = header.slot_offset;
    mark.sealed_digest = sha256(bytes);
    mark.progress = JournalProgress{1, 12, true};
    mark.slot_digest = sha256(pattern_bytes(100, 1));
    EXPECT_EQ(decode_save_mark(encode_save_mark(mark)), mark);
}

// Anything not exactly as written, or whose numbers do not fit together,
// reads as no journal (or no mark), so a damaged one is never carried out.
TEST(JournalFormat, DamagedOrExtremeBytesAreNotAJournal) {
    const JournalHeader header = sample_header();
    const Bytes bytes = encode_journal_header(header);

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
    // A track grown far past its new bytes: a huge sparse file.
    EXPECT_FALSE(header_with([](JournalHeader& h) {
        h.new_size = std::uint64_t{1} << 40;
        h.steps[0].length = h.new_size;
    }));
    // A move in steps so small that it would hold the track for days.
    EXPECT_FALSE(header_with([](JournalHeader& h) {
        h.old_size = h.new_size = std::uint64_t{1} << 30;
        h.steps = {{JournalStep::Kind::move, 0, 1, (std::uint64_t{1} << 30) - 1}};
        h.chunk = 1;
        h.data_offset = journal_steps_end(1);
        h.slot_offset = h.data_offset;
    }));
    Bytes bad_magic = bytes;
    bad_magic[0] ^= 1;
    EXPECT_FALSE(decode_journal_header(bad_magic));
    Bytes stray = bytes;
    stray[100] = 1;  // between the fields and the steps
    EXPECT_FALSE(decode_journal_header(stray));

    SaveMark mark;
    mark.journal = "/music/.corvid-journal-65024-1234567-abcdef";
    const Bytes marked = encode_save_mark(mark);
    EXPECT_FALSE(decode_save_mark(ByteView(marked).first(marked.size() - 1)));
    Bytes longer = marked;
    longer.push_back(0);
    EXPECT_FALSE(decode_save_mark(longer));
    for (const std::string& path : {std::string("relative/path"), std::string("/with\0nul", 9)}) {
        SaveMark odd = mark;
        odd.journal = path;
        EXPECT_FALSE(decode_save_mark(encode_save_mark(odd))) << path;
    }
    Bytes flags = marked;
    flags[8 + 8 + 32 + 16] = 2;  // no such flag
    EXPECT_FALSE(decode_save_mark(flags));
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
