// What the next run does with a save left half-done: it carries out the
// journal that the mark on the track names only when its bytes are those the
// mark's digest names, whatever else sits at the journal's name, and refuses
// otherwise, naming the file and keeping the mark. (The journal's bytes are
// in journal_format_test.cpp; kills and failures at every step of every
// route in rewrite_faults_test.cpp.)
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <filesystem>

#include "core/messages.h"
#include "disk/journal.h"
#include "support/interrupted_save.h"

namespace tw {
namespace {

using namespace tw::testing;

Result<void> grow_tag(FileImage& image) { return image.splice(0, 100, pattern_bytes(700, 11)); }
Result<void> other_tag(FileImage& image) { return image.splice(0, 100, pattern_bytes(900, 12)); }

Result<bool> next_run(const std::string& path) {
    auto track = FileSource::open_locked(path, FileSource::Mode::read_only).value();
    return finish_interrupted_save(track, system_rewrite_io());
}

bool has_mark(const std::string& path) { return ::getxattr(path.c_str(), kSaveMarkAttribute, nullptr, 0) >= 0; }

struct Tampering {
    const char* name;
    // Changes what the save left; returns the text the refusal must hold
    // (empty: the save is finished).
    std::function<std::string(const std::string& track, const InterruptedSave& save, ScratchFolder& folder)> apply;
};

void flip(const std::string& path, std::size_t at) {
    Bytes bytes = read_file(path);
    bytes.at(at) ^= 0x01;
    write_file(path, bytes);
}

TEST(JournalRecovery, OnlyTheJournalTheMarkNamesIsCarriedOutAndEverythingElseIsRefusedByName) {
    const std::vector<Tampering> tamperings = {
        {"nothing: a genuine journal", [](auto&, auto&, auto&) { return std::string(); }},
        {"a byte of the header changed",
         [](auto&, auto& s, auto&) {
             flip(s.journal, 40);
             return s.journal;
         }},
        {"a byte of a step changed",
         [](auto&, auto& s, auto&) {
             flip(s.journal, 140);
             return s.journal;
         }},
        {"a byte of the data changed",
         [](auto&, auto& s, auto&) {
             flip(s.journal, static_cast<std::size_t>(s.sealed_length - 1));
             return s.journal;
         }},
        {"cut short",
         [](auto&, auto& s, auto&) {
             std::filesystem::resize_file(s.journal, s.sealed_length - 1);
             return s.journal;
         }},
        {"emptied",
         [](auto&, auto& s, auto&) {
             write_file(s.journal, {});
             return s.journal;
         }},
        {"removed",
         [](auto&, auto& s, auto&) {
             std::filesystem::remove(s.journal);
             return s.journal;
         }},
        {"an older journal of the same track",
         [](auto& track, auto& s, auto& folder) {
             // The first save's journal, kept aside; that save then finished and a second was cut short.
             const Bytes genuine = read_file(s.journal);
             EXPECT_TRUE(next_run(track).value());
             const InterruptedSave later = interrupt_save(track, other_tag, true);
             write_file(later.journal, genuine);
             (void)folder;
             return later.journal;
         }},
        {"another track's journal",
         [](auto&, auto& s, auto& folder) {
             const std::string other = folder.file("b.flac");
             write_file(other, pattern_bytes(30000, 4));
             const InterruptedSave theirs = interrupt_save(other, grow_tag, true);
             write_file(s.journal, read_file(theirs.journal));
             return s.journal;
         }},
        {"a symbolic link to a genuine copy",
         [](auto&, auto& s, auto& folder) {
             const std::string copy = folder.file("copy");
             std::filesystem::copy_file(s.journal, copy);
             std::filesystem::remove(s.journal);
             std::filesystem::create_symlink(copy, s.journal);
             return s.journal;
         }},
        {"a FIFO",
         [](auto&, auto& s, auto&) {
             std::filesystem::remove(s.journal);
             EXPECT_EQ(::mkfifo(s.journal.c_str(), 0666), 0);
             return s.journal;
         }},
        {"a folder",
         [](auto&, auto& s, auto&) {
             std::filesystem::remove(s.journal);
             std::filesystem::create_directory(s.journal);
             return s.journal;
         }},
        {"a damaged mark",
         [](auto& track, auto&, auto&) {
             Bytes mark(4096);
             const auto n = ::getxattr(track.c_str(), kSaveMarkAttribute, mark.data(), mark.size());
             mark.resize(static_cast<std::size_t>(n));
             mark[30] ^= 1;  // the digest: now no journal matches
             EXPECT_EQ(::setxattr(track.c_str(), kSaveMarkAttribute, mark.data(), mark.size(), 0), 0);
             mark[0] ^= 1;  // the magic: no mark at all
             EXPECT_EQ(::setxattr(track.c_str(), kSaveMarkAttribute, mark.data(), mark.size(), 0), 0);
             return std::string(kSaveMarkDamaged);
         }},
        {"a mark naming a file that is no journal",
         [](auto& track, auto&, auto&) {
             SaveMark mark;
             mark.journal = "/etc/passwd";
             const Bytes bytes = encode_save_mark(mark);
             EXPECT_EQ(::setxattr(track.c_str(), kSaveMarkAttribute, bytes.data(), bytes.size(), 0), 0);
             return std::string("/etc/passwd");
         }},
    };
    for (const auto& tampering : tamperings) {
        SCOPED_TRACE(tampering.name);
        ScratchFolder folder;
        const std::string path = folder.file("a.flac");
        write_file(path, pattern_bytes(30000, 3));
        InterruptedSave save = interrupt_save(path, grow_tag, true);
        ASSERT_EQ(read_file(path), save.old_bytes);
        const std::string refusal = tampering.apply(path, save, folder);
        const Bytes before_next = read_file(path);
        auto next = next_run(path);
        if (refusal.empty()) {
            ASSERT_TRUE(next.has_value()) << next.error().render();
            EXPECT_TRUE(*next);
            EXPECT_EQ(read_file(path), save.new_bytes);
            EXPECT_FALSE(has_mark(path));
            EXPECT_FALSE(std::filesystem::exists(save.journal));
            continue;
        }
        ASSERT_FALSE(next.has_value());
        EXPECT_NE(next.error().render().find(refusal), std::string::npos) << next.error().render();
        EXPECT_NE(next.error().render().find(unfinished_save_text(path)), std::string::npos);
        EXPECT_EQ(read_file(path), before_next);  // not a byte carried out
        EXPECT_TRUE(has_mark(path));              // kept for whoever can finish it
        // Every later run refuses too: nothing reads the track as sound.
        auto track = FileSource::open_locked(path, FileSource::Mode::read_only).value();
        EXPECT_TRUE(interrupted_save(track, system_rewrite_io()).value().has_value());
    }
}

// Every single-byte change and every cut of a real journal is refused, the
// track and the mark left as they were; put back whole, it is carried out.
TEST(JournalRecovery, EveryChangedByteAndEveryCutIsRefused) {
    ScratchFolder folder;
    const std::string path = folder.file("a.flac");
    write_file(path, pattern_bytes(30000, 3));
    const InterruptedSave save = interrupt_save(path, grow_tag, true);
    const Bytes genuine = read_file(save.journal);
    std::vector<Bytes> damaged;
    for (std::size_t at = 0; at < save.sealed_length; ++at) {
        Bytes flipped = genuine;
        flipped[at] ^= static_cast<std::uint8_t>(1u << (at % 8));
        damaged.push_back(std::move(flipped));
    }
    for (std::size_t length = 0; length < save.sealed_length; ++length) {
        damaged.emplace_back(genuine.begin(), genuine.begin() + static_cast<std::ptrdiff_t>(length));
    }
    int refused = 0;
    for (const Bytes& bytes : damaged) {
        write_file(save.journal, bytes);
        auto next = next_run(path);
        refused += !next.has_value();
        ASSERT_FALSE(next.has_value()) << "carried out: " << refused;
        ASSERT_EQ(read_file(path), save.old_bytes);
        ASSERT_TRUE(has_mark(path));
    }
    write_file(save.journal, genuine);
    EXPECT_TRUE(next_run(path).value());
    EXPECT_EQ(read_file(path), save.new_bytes);
}

// The journal's bytes count, not who owns its file: a journal another user
// made a copy of, byte for byte, is still the save's own.
TEST(JournalRecovery, AGenuineJournalInAFileOfAnotherOwnerIsFinishedFromACopyOfItsOwn) {
    if (::geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
    ScratchFolder folder;
    const std::string path = folder.file("a.flac");
    write_file(path, pattern_bytes(30000, 3));
    const InterruptedSave save = interrupt_save(path, grow_tag, true);
    ASSERT_EQ(::chown(save.journal.c_str(), 4242, 4242), 0);
    ASSERT_EQ(::chmod(save.journal.c_str(), 0666), 0);
    EXPECT_TRUE(next_run(path).value());
    EXPECT_EQ(read_file(path), save.new_bytes);
    EXPECT_FALSE(has_mark(path));
}

// Files at journal names without a mark are no save's: never carried out,
// this user's own removed, anyone else's left where they are.
TEST(JournalRecovery, AJournalWithoutAMarkIsNeverCarriedOut) {
    ScratchFolder folder;
    const std::string path = folder.file("a.flac");
    write_file(path, pattern_bytes(30000, 3));
    const InterruptedSave save = interrupt_save(path, grow_tag, true);
    const Bytes journal = read_file(save.journal);
    ASSERT_EQ(::removexattr(path.c_str(), kSaveMarkAttribute), 0);  // a kill before the mark
    EXPECT_FALSE(next_run(path).value());
    EXPECT_EQ(read_file(path), save.old_bytes);
    EXPECT_EQ(folder.names(), std::set<std::string>{"a.flac"});

    if (::geteuid() != 0) return;
    write_file(save.journal, journal);
    ASSERT_EQ(::chown(save.journal.c_str(), 4242, 4242), 0);
    EXPECT_FALSE(next_run(path).value());
    EXPECT_EQ(read_file(path), save.old_bytes);
    EXPECT_TRUE(std::filesystem::exists(save.journal));
}

// A journal at the fixed name an earlier version used: no mark names it and
// no digest checks it, so it is never carried out, but the track may be
// half-saved: every run reports it, naming it. Another user's file there
// is not one that version would have written, and is passed over.
TEST(JournalRecovery, AnEarlierVersionsJournalIsReportedNotCarriedOut) {
    ScratchFolder folder;
    const std::string path = folder.file("a.flac");
    write_file(path, pattern_bytes(30000, 3));
    const FileStatus status = system_rewrite_io().status_of_path(path).value();
    const std::string earlier =
        folder.file(".corvid-journal-" + std::to_string(status.device) + "-" + std::to_string(status.inode));
    write_file(earlier, pattern_bytes(2000, 5));
    auto next = next_run(path);
    ASSERT_FALSE(next.has_value());
    EXPECT_NE(next.error().render().find(earlier), std::string::npos) << next.error().render();
    auto track = FileSource::open_locked(path, FileSource::Mode::read_only).value();
    EXPECT_EQ(interrupted_save(track, system_rewrite_io()).value(), earlier);
    EXPECT_EQ(read_file(path), pattern_bytes(30000, 3));

    if (::geteuid() != 0) return;
    ASSERT_EQ(::chown(earlier.c_str(), 4242, 4242), 0);
    EXPECT_FALSE(interrupted_save(track, system_rewrite_io()).value().has_value());
}

// A move cut short after its chunk went into the slot: the slot's bytes
// count too, so another slot in a journal that is otherwise genuine is refused.
TEST(JournalRecovery, TheSlotOfAMoveIsCheckedAgainstTheMark) {
    for (bool damage : {false, true}) {
        SCOPED_TRACE(damage);
        ScratchFolder folder;
        const std::string path = folder.file("a.flac");
        write_file(path, pattern_bytes(30000, 3));
        const InterruptedSave save = interrupt_save(path, grow_tag, true);
        if (damage) {
            // The mark says the slot holds the first chunk; the slot holds other bytes.
            Bytes mark(4096);
            const auto n = ::getxattr(path.c_str(), kSaveMarkAttribute, mark.data(), mark.size());
            mark.resize(static_cast<std::size_t>(n));
            SaveMark decoded = decode_save_mark(mark).value();
            decoded.progress = JournalProgress{1, 0, true};
            const Bytes bytes = encode_save_mark(decoded);
            ASSERT_EQ(::setxattr(path.c_str(), kSaveMarkAttribute, bytes.data(), bytes.size(), 0), 0);
            auto next = next_run(path);
            ASSERT_FALSE(next.has_value());
            EXPECT_NE(next.error().render().find(save.journal), std::string::npos) << next.error().render();
            EXPECT_EQ(read_file(path), save.old_bytes);
        } else {
            EXPECT_TRUE(next_run(path).value());
            EXPECT_EQ(read_file(path), save.new_bytes);
        }
    }
}

}  // namespace
}  // namespace tw
