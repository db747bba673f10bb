// How a track is opened: only regular files, never waiting on a FIFO; one
// run at a time per track; and a failed read remembered so that no save
// commits after it.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <thread>

#include "core/messages.h"
#include "disk/rewrite.h"
#include "support/rewrite_test_io.h"

namespace tw {
namespace {

using namespace tw::testing;

TEST(TrackOpen, RefusesWhatIsNotARegularFileWithoutWaiting) {
    ScratchFolder folder;
    const std::string fifo = folder.file("x.mp3");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string socket_path = folder.file("s.flac");
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socket_path.c_str());
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

    for (const std::string& path : {fifo, socket_path, std::string("/dev/null")}) {
        for (auto mode : {FileSource::Mode::read_only, FileSource::Mode::read_write}) {
            auto opened = FileSource::open_locked(path, mode);
            ASSERT_FALSE(opened.has_value()) << path;
            EXPECT_EQ(opened.error().render(), kNotRegularFile) << path;
        }
    }
    ::close(sock);
    EXPECT_EQ(FileSource::open(folder.path(), FileSource::Mode::read_only).error().render(),
              "Is a directory (os error 21)");
}

TEST(TrackOpen, SecondRunWaitsForTheLockAndFollowsAReplacedTrack) {
    ScratchFolder folder;
    const std::string path = folder.file("a.mp3");
    write_file(path, pattern_bytes(1000, 1));
    auto first = std::make_unique<FileSource>(FileSource::open_locked(path, FileSource::Mode::read_only).value());

    // The holder replaces the track by a rename, as a save does, then lets go.
    std::thread holder([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        const std::string temp = folder.file(".a.mp3.new");
        write_file(temp, pattern_bytes(1500, 2));
        ASSERT_EQ(std::rename(temp.c_str(), path.c_str()), 0);
        first.reset();
    });
    auto second = FileSource::open_locked(path, FileSource::Mode::read_only);
    holder.join();
    ASSERT_TRUE(second.has_value()) << second.error().render();
    EXPECT_EQ(second->size(), 1500u);
    EXPECT_EQ(second->read_at(0, 1500).value(), pattern_bytes(1500, 2));
}

TEST(TrackOpen, GivesUpWhenAnotherRunKeepsTheLock) {
    ScratchFolder folder;
    const std::string path = folder.file("a.ogg");
    write_file(path, pattern_bytes(100, 1));
    auto held = FileSource::open_locked(path, FileSource::Mode::read_write).value();
    auto waiting = FileSource::open_locked(path, FileSource::Mode::read_only);
    ASSERT_FALSE(waiting.has_value());
    EXPECT_EQ(waiting.error().render(), "Timed out waiting for another edit of " + path + " to finish");
    // Another handle of the same run is not held up by its own lock.
    EXPECT_TRUE(held.open_again(FileSource::Mode::read_only).has_value());
}

TEST(TrackOpen, OpenAgainRefusesAPathThatNowNamesAnotherFile) {
    ScratchFolder folder;
    const std::string path = folder.file("a.wav");
    write_file(path, pattern_bytes(100, 1));
    auto track = FileSource::open_locked(path, FileSource::Mode::read_only).value();
    const std::string other = folder.file("b.wav");
    write_file(other, pattern_bytes(100, 2));
    ASSERT_EQ(std::rename(other.c_str(), path.c_str()), 0);
    auto again = track.open_again(FileSource::Mode::read_write);
    ASSERT_FALSE(again.has_value());
    EXPECT_EQ(again.error().render(), kTrackChangedWhileRead);
}

// A read that fails is remembered by every handle of the run, and the save
// refuses to commit even when the reader that asked went on without it.
TEST(TrackOpen, AFailedReadStopsTheSave) {
    ScratchFolder folder;
    const std::string path = folder.file("a.flac");
    const Bytes old_bytes = pattern_bytes(4000, 1);
    write_file(path, old_bytes);
    auto reading = FileSource::open_locked(path, FileSource::Mode::read_only).value();
    auto track = reading.open_again(FileSource::Mode::read_write).value();

    // The file shrinks under the run: the read comes back short.
    ASSERT_EQ(::truncate(path.c_str(), 2000), 0);
    auto read = reading.read_at(1000, 2000);
    ASSERT_FALSE(read.has_value());
    EXPECT_EQ(track.read_failure(), Error(ErrorKind::track_changed, kTrackChangedWhileRead));
    ASSERT_EQ(::truncate(path.c_str(), 4000), 0);  // as if the reader had never noticed

    FileImage image(track);
    ASSERT_TRUE(image.splice(0, 10, pattern_bytes(300, 2)).has_value());
    auto committed = commit_image(image, track);
    ASSERT_FALSE(committed.has_value());
    EXPECT_EQ(committed.error().render(), kTrackChangedWhileRead);
    Bytes now = read_file(path);
    EXPECT_EQ(Bytes(now.begin(), now.begin() + 2000), Bytes(old_bytes.begin(), old_bytes.begin() + 2000));
    EXPECT_EQ(now.size(), 4000u);
}

}  // namespace
}  // namespace tw
