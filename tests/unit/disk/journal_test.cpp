// What the next run does with a save journal it finds (the journal's bytes are
// in journal_format_test.cpp; its use on every route, with failures and kills
// at every step, in rewrite_faults_test.cpp).
#include <gtest/gtest.h>
#include <unistd.h>

#include "disk/journal.h"
#include "disk/journal_format.h"
#include "support/journal_header.h"
#include "support/rewrite_test_io.h"

namespace tw {
namespace {

using namespace tw::testing;

// What the next run does with a journal that it must not carry out: one
// never sealed, one of a file that had the track's inode number before, one
// another user wrote.
TEST(JournalRecovery, AJournalThatCannotBeCarriedOutIsRemovedOrRefused) {
    ScratchFolder folder;
    const std::string path = folder.file("a.flac");
    const Bytes track_bytes = pattern_bytes(20000, 3);
    write_file(path, track_bytes);
    const FileStatus status = system_rewrite_io().status_of_path(path).value();
    const std::string journal = journal_paths(system_rewrite_io(), path, status).front();

    JournalHeader header = sample_header();
    header.device = status.device;
    header.inode = status.inode;
    header.birth_ns = 0;
    header.old_size = header.new_size = 20000;
    header.steps = {{JournalStep::Kind::write, 0, 0, 500}};
    header.data_offset = journal_steps_end(1);
    header.slot_offset = header.data_offset + 500;
    const Bytes sealed_bytes = encode_journal_header(header);

    auto next_run = [&]() {
        auto track = FileSource::open_locked(path, FileSource::Mode::read_only).value();
        return finish_interrupted_save(track, system_rewrite_io());
    };
    auto write_journal = [&](const Bytes& head, bool seal) {
        Bytes all = head;
        all.resize(header.slot_offset, 0xEE);  // what a carried-out write would put at the track's start
        if (seal) {
            const Bytes record = encode_journal_progress(JournalProgress{1, 0, 0, false, false}, head);
            std::copy(record.begin(), record.end(),
                      all.begin() + static_cast<std::ptrdiff_t>(journal_progress_offset(1)));
        }
        write_file(journal, all);
    };

    write_journal(sealed_bytes, false);  // killed before the seal: the track was never touched
    EXPECT_EQ(next_run().value(), false);
    EXPECT_EQ(read_file(path), track_bytes);
    EXPECT_EQ(folder.names(), std::set<std::string>{"a.flac"});

    JournalHeader stale = header;
    stale.inode += 1;  // written for a file since removed, whose inode number the track now has
    const Bytes stale_bytes = encode_journal_header(stale);
    write_journal(stale_bytes, true);
    EXPECT_EQ(next_run().value(), false);
    EXPECT_EQ(read_file(path), track_bytes);
    EXPECT_EQ(folder.names(), std::set<std::string>{"a.flac"});

    write_journal(sealed_bytes, true);  // a real one: carried out
    EXPECT_EQ(next_run().value(), true);
    Bytes expected = track_bytes;
    std::fill(expected.begin(), expected.begin() + 500, 0xEE);
    EXPECT_EQ(read_file(path), expected);
    EXPECT_EQ(folder.names(), std::set<std::string>{"a.flac"});

    if (::geteuid() != 0) GTEST_SKIP() << "giving the journal to another user needs root";
    write_journal(sealed_bytes, true);
    ASSERT_EQ(::chown(journal.c_str(), 4242, 4242), 0);  // a user who cannot write the track
    auto refused = next_run();
    ASSERT_FALSE(refused.has_value());
    EXPECT_NE(refused.error().render().find("cannot trust"), std::string::npos) << refused.error().render();
    EXPECT_EQ(read_file(path), expected);
}

}  // namespace
}  // namespace tw
