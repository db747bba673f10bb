// `get`: the track read under the edits' lock, never changed, and read only
// once a save that waits to be finished is; its failures worded for a read
// (how values read back is in read_scales_test.cpp, which field wins in
// track_values_test.cpp).
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <future>
#include <thread>
#include <vector>

#include "commands/commands.h"
#include "commands/read_scales.h"
#include "commands/track_values.h"
#include "commands/value_fields.h"
#include "core/messages.h"
#include "disk/journal.h"
#include "generic/ape_mapping.h"
#include "generic/id3v2_mapping.h"
#include "generic/mp4_mapping.h"
#include "generic/vorbis_mapping.h"
#include "support/ape_bytes.h"
#include "support/id3v2_bytes.h"
#include "support/interrupted_save.h"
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

// A save in place that a kill cut short: get does not read the half-changed
// track; a user who may write it finishes the save first and reads the new
// track, under the lock an edit takes.
TEST(GetValues, FinishesAnInterruptedSaveBeforeItReads) {
    TrackCopy track;
    // The track's last byte changed in place: a patch.
    const auto change_last_byte = [](FileImage& image) -> Result<void> {
        Bytes last = TW_TRY(image.read_at(image.size() - 1, 1));
        last[0] ^= 0x5A;
        return image.splice(image.size() - 1, 1, last);
    };
    const InterruptedSave save = interrupt_save(track.path, change_last_byte);
    ASSERT_TRUE(std::filesystem::exists(save.journal));
    auto got = get_values(track.path);
    ASSERT_TRUE(got.has_value()) << got.error().render();
    EXPECT_EQ(read_file(track.path), save.new_bytes);
    EXPECT_FALSE(std::filesystem::exists(save.journal));

    // One it cannot finish (the journal gone): refused, naming the journal.
    const InterruptedSave lost = interrupt_save(track.path, change_last_byte);
    std::filesystem::remove(lost.journal);
    auto refused = get_values(track.path);
    ASSERT_FALSE(refused.has_value());
    EXPECT_NE(refused.error().render().find(lost.journal), std::string::npos) << refused.error().render();
    EXPECT_EQ(read_file(track.path), lost.old_bytes);
}

Bytes fixture_bytes(const std::string& name) {
    return read_file((std::filesystem::path(CORVID_FIXTURES_DIR) / name).string());
}

// The first Ogg page (the identification header) with its last byte changed:
// its checksum no longer matches.
Bytes damaged_first_page(Bytes ogg) {
    const std::size_t segments = ogg.at(26);
    std::size_t end = 27 + segments;
    for (std::size_t i = 0; i < segments; ++i) end += ogg.at(27 + i);
    ogg.at(end - 1) ^= 0x5A;
    return ogg;
}

// The first item key of the APE tag made unreadable (a control byte).
Bytes damaged_ape_key(Bytes track) {
    const Bytes preamble = B("APETAGEX");
    const auto header = std::search(track.begin(), track.end(), preamble.begin(), preamble.end());
    EXPECT_NE(header, track.end());
    *(header + 32 + 8) = 0x01;  // after the header, the item's value size and flags
    return track;
}

// get reports what it did, a read: the container named where the reader's
// text names none, and no word of a save it never makes.
TEST(GetValues, FailuresToReadNameTheContainer) {
    struct Case {
        const char* name;
        Bytes bytes;  // empty: no such file
        std::string line;
    };
    const std::vector<Case> cases = {
        {"a.ogg", damaged_first_page(fixture_bytes("flac_ogg/vorbis.ogg")),
         "Vorbis: Header page checksum does not match its content: the stream's headers may be damaged"},
        {"a.opus", damaged_first_page(fixture_bytes("flac_ogg/opus.opus")),
         "Opus: Header page checksum does not match its content: the stream's headers may be damaged"},
        {"a.mpc", damaged_ape_key(fixture_bytes("chunks/tagged.mpc")),
         "Mpc: Reading: Expected a tag, found invalid data"},
        {"a.wv", damaged_ape_key(fixture_bytes("chunks/tagged.wv")),
         "WavPack: Reading: Expected a tag, found invalid data"},
        {"flac.ogg", fixture_bytes("flac_ogg/bare.flac"), "Vorbis: Page is missing a magic signature"},
        // Texts that name a container already keep the one they name.
        {"opus.ogg", fixture_bytes("flac_ogg/opus.opus"), "Vorbis: File missing magic signature"},
        {"mp3.flac", fixture_bytes("mpeg/plain.mp3"), "Flac: File missing \"fLaC\" stream marker"},
        // Not a reader's: as the system and the extension table give them.
        {"a.xyz", fixture_bytes("mpeg/plain.mp3"), "No format could be determined from the provided file"},
        {"gone.mpc", {}, "No such file or directory (os error 2)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder folder;
        const std::string path = folder.file(c.name);
        if (!c.bytes.empty()) write_file(path, c.bytes);
        const auto got = get_values(path);
        ASSERT_FALSE(got.has_value());
        EXPECT_EQ(got.error().render(), c.line);
        if (!c.bytes.empty()) {
            EXPECT_EQ(read_file(path), c.bytes);
        }
    }
}

}  // namespace
}  // namespace tw
