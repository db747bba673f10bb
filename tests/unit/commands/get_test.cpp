// `get`: the track read under the edits' lock, never changed, and not read
// while a save waits to be finished (how values read back is in
// read_scales_test.cpp, which field wins in track_values_test.cpp).
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <thread>

#include "commands/commands.h"
#include "commands/read_scales.h"
#include "commands/track_values.h"
#include "commands/value_fields.h"
#include "core/messages.h"
#include "disk/journal.h"
#include "disk/journal_format.h"
#include "generic/ape_mapping.h"
#include "generic/id3v2_mapping.h"
#include "generic/mp4_mapping.h"
#include "generic/vorbis_mapping.h"
#include "support/ape_bytes.h"
#include "support/id3v2_bytes.h"
#include "support/rewrite_test_io.h"
#include "tags/id3v2/reader.h"

namespace tw {
namespace {

using namespace tw::testing;

// A copy of a tagged MP3 in a scratch folder.
struct TrackCopy {
    ScratchFolder folder;
    std::string path = folder.file("a.mp3");
    TrackCopy() {
        const auto fixture = std::filesystem::path(CORVID_FIXTURES_DIR) / "mpeg/id3v24.mp3";
        write_file(path, read_file(fixture.string()));
    }
};

std::int64_t modified_ns(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0);
    return static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

TEST(GetValues, ReadsAReadOnlyTrackAndChangesNothing) {
    TrackCopy track;
    ASSERT_EQ(::chmod(track.path.c_str(), 0444), 0);
    const Bytes before = read_file(track.path);
    const auto mtime = modified_ns(track.path);
    auto got = get_values(track.path);
    ASSERT_TRUE(got.has_value()) << got.error().render();
    EXPECT_EQ(got->path, track.path);
    EXPECT_EQ(got->rating, 3);  // our TXXX "RATING" 153, ahead of another player's POPM
    EXPECT_EQ(got->rating_raw, 153);
    EXPECT_EQ(got->tags, "chill; night");
    EXPECT_EQ(got->bpm, 120u);
    EXPECT_EQ(got->genre, "Electronic");
    EXPECT_FALSE(got->is_vinyl_rip);
    EXPECT_EQ(read_file(track.path), before);
    EXPECT_EQ(modified_ns(track.path), mtime);
    EXPECT_EQ(track.folder.names(), std::set<std::string>{"a.mp3"});
}

// Reads share the lock; an edit holding it is waited for.
TEST(GetValues, WaitsForAnEditButNotForAnotherRead) {
    TrackCopy track;
    const int holder = ::open(track.path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_SH), 0);
    EXPECT_TRUE(get_values(track.path).has_value());

    ASSERT_EQ(::flock(holder, LOCK_EX), 0);
    auto waiting = std::async(std::launch::async, [&] { return get_values(track.path); });
    EXPECT_EQ(waiting.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
    ASSERT_EQ(::flock(holder, LOCK_UN), 0);
    auto got = waiting.get();
    EXPECT_TRUE(got.has_value()) << got.error().render();
    ::close(holder);
}

// A journal sealed for the track: a save in place that a kill cut short.
// get neither reads the half-changed track nor finishes the change; the
// next edit does. One never sealed means the track was not touched.
TEST(GetValues, LeavesAnUnfinishedSaveToTheNextEdit) {
    TrackCopy track;
    const Bytes before = read_file(track.path);
    const FileStatus status = system_rewrite_io().status_of_path(track.path).value();
    const std::string journal = journal_paths(system_rewrite_io(), track.path, status).front();
    JournalHeader header;
    header.device = status.device;
    header.inode = status.inode;
    header.old_size = header.new_size = status.size;
    header.chunk = 4096;
    header.steps = {{JournalStep::Kind::write, 0, 0, 3}};
    header.data_offset = journal_steps_end(1);
    header.slot_offset = header.data_offset + 3;
    const Bytes head = encode_journal_header(header);
    auto write_journal = [&](bool sealed) {
        Bytes all = head + B("ID3");  // the change: the track's first three bytes, as they are
        if (sealed) {
            const Bytes record = encode_journal_progress(JournalProgress{1, 0, 0, false, false}, head);
            const auto at = static_cast<std::ptrdiff_t>(journal_progress_offset(1));
            std::copy(record.begin(), record.end(), all.begin() + at);
        }
        write_file(journal, all);
    };

    write_journal(false);
    EXPECT_TRUE(get_values(track.path).has_value());
    EXPECT_TRUE(std::filesystem::exists(journal));

    write_journal(true);
    const Bytes journal_bytes = read_file(journal);
    auto refused = get_values(track.path);
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().render(), unfinished_save_not_read_text(track.path));
    EXPECT_EQ(read_file(track.path), before);
    EXPECT_EQ(read_file(journal), journal_bytes);

    {
        auto locked = FileSource::open_locked(track.path, FileSource::Mode::read_only).value();
        EXPECT_EQ(finish_interrupted_save(locked, system_rewrite_io()).value(), true);
    }
    EXPECT_FALSE(std::filesystem::exists(journal));
    auto after = get_values(track.path);
    EXPECT_TRUE(after.has_value()) << after.error().render();
}

}  // namespace
}  // namespace tw
