// Which way a save reaches the disk, and what each way keeps: the bytes, the
// inode where it must, hard and symbolic links, owner, permission bits and
// extended attributes, and a folder with no file left over.
#include <gtest/gtest.h>
#include <sys/xattr.h>

#include <chrono>
#include <functional>
#include <thread>

#include "disk/rewrite_route.h"
#include "support/rewrite_test_io.h"
#include "support/source_bytes.h"

namespace tw {
namespace {

using namespace tw::testing;

constexpr std::size_t kTrackSize = 200000;

// Edits of the kinds the tag writers make.
enum class Edit { grow_front, shrink_front, tag_at_end, same_length, grow_front_into_padding };

Result<void> apply(FileImage& image, Edit edit) {
    switch (edit) {
        case Edit::grow_front: return image.splice(0, 100, pattern_bytes(1300, 1));
        case Edit::shrink_front: return image.splice(0, 1300, pattern_bytes(100, 2));
        case Edit::tag_at_end: return image.splice(image.size() - 128, 128, pattern_bytes(3000, 3));
        case Edit::same_length: return image.splice(10, 20, pattern_bytes(20, 4));
        case Edit::grow_front_into_padding: {
            // A tag grown at the front whose padding, 4000 bytes on, takes
            // only part of the growth: those 4000 bytes move, the rest stays.
            TW_CHECK(image.splice(0, 100, pattern_bytes(1300, 5)));
            return image.splice(5300, 1200, {});
        }
    }
    return {};
}

struct Saved {
    Result<SaveRoute> route;
    Bytes expected;
};

// Opens `path` as the roads do, applies the edit and commits it.
Saved save(const std::string& path, Edit edit, TestIo& io, RewriteOptions options = {}) {
    auto track = FileSource::open(path, FileSource::Mode::read_write);
    EXPECT_TRUE(track.has_value());
    FileImage image(*track);
    EXPECT_TRUE(apply(image, edit).has_value());
    Bytes expected = read_all(image);
    return Saved{commit_image_with(image, *track, io, options), std::move(expected)};
}

bool has_user_xattrs(const std::string& path) {
    return ::setxattr(path.c_str(), "user.corvid.probe", "1", 1, 0) == 0 &&
           ::removexattr(path.c_str(), "user.corvid.probe") == 0;
}

TEST(RewriteRoutes, UnchangedImageTouchesNothing) {
    ScratchFolder folder;
    const std::string path = folder.file("a.mp3");
    write_file(path, pattern_bytes(1000, 9));
    auto track = FileSource::open(path, FileSource::Mode::read_write).value();
    FileImage image(track);
    TestIo io;
    EXPECT_EQ(commit_image_with(image, track, io).value(), SaveRoute::unchanged);
    EXPECT_TRUE(io.log.empty());
}

TEST(RewriteRoutes, SameLengthWritesOnlyTheDifferingBytesInPlace) {
    ScratchFolder folder;
    const std::string path = folder.file("a.mp3");
    Bytes old = pattern_bytes(5000, 5);
    write_file(path, old);
    const auto inode = inode_of(path);
    auto track = FileSource::open(path, FileSource::Mode::read_write).value();
    FileImage image(track);
    Bytes tag(old.begin() + 100, old.begin() + 200);  // a rewritten tag, two bytes of it new
    tag[10] ^= 0xFF;
    tag[50] ^= 0xFF;
    ASSERT_TRUE(image.splice(100, 100, tag));
    TestIo io;
    EXPECT_EQ(commit_image_with(image, track, io).value(), SaveRoute::patched);
    // The two bytes, and the journal that says so (its header, two steps, the
    // two bytes again and its seal).
    EXPECT_LT(io.bytes_written, 2048u);
    old[110] ^= 0xFF;
    old[150] ^= 0xFF;
    EXPECT_EQ(read_file(path), old);
    EXPECT_EQ(inode_of(path), inode);
    EXPECT_EQ(folder.names(), std::set<std::string>{"a.mp3"});

    // The same bytes once more: nothing differs, nothing is written or flushed.
    auto again = FileSource::open(path, FileSource::Mode::read_write).value();
    FileImage same(again);
    ASSERT_TRUE(same.splice(100, 100, Bytes(old.begin() + 100, old.begin() + 200)));
    TestIo quiet;
    EXPECT_EQ(commit_image_with(same, again, quiet).value(), SaveRoute::patched);
    EXPECT_EQ(quiet.count("write") + quiet.count("sync_data"), 0);
}

// A tag at the end, grown or shrunk, leaves the audio where it is: only the
// tag and the journal are written, the track keeps its inode, links, owner
// and attributes, and the journal is gone afterwards.
TEST(RewriteRoutes, EditsThatLeaveTheAudioInPlaceWriteOnlyTheTag) {
    ScratchFolder folder;
    const std::string path = folder.file("a.wv");
    write_file(path, pattern_bytes(kTrackSize, 6));
    ASSERT_EQ(::link(path.c_str(), folder.file("b.wv").c_str()), 0);
    const auto inode = inode_of(path);
    for (int grow : {1, 0}) {
        SCOPED_TRACE(grow);
        auto track = FileSource::open(path, FileSource::Mode::read_write).value();
        FileImage image(track);
        const std::uint64_t tag = grow ? 128 : 3000;
        ASSERT_TRUE(image.splice(image.size() - tag, tag, pattern_bytes(grow ? 3000 : 64, 7)));
        const Bytes expected = read_all(image);
        TestIo io;
        EXPECT_EQ(commit_image_with(image, track, io).value(), SaveRoute::patched);
        // The tag into the journal and from there into the track, and the journal's own bytes.
        EXPECT_LT(io.bytes_written + io.bytes_copied, 2 * 3000u + 2048u);
        EXPECT_EQ(read_file(path), expected);
        EXPECT_EQ(read_file(folder.file("b.wv")), expected);
        EXPECT_EQ(inode_of(path), inode);
        EXPECT_EQ(folder.names(), (std::set<std::string>{"a.wv", "b.wv"}));
    }
}

TEST(RewriteRoutes, OtherEditsBuildANewFileAndRenameItOverTheTrack) {
    for (Edit edit : {Edit::grow_front, Edit::shrink_front, Edit::grow_front_into_padding}) {
        SCOPED_TRACE(static_cast<int>(edit));
        ScratchFolder folder;
        const std::string path = folder.file("a.mp3");
        write_file(path, pattern_bytes(kTrackSize, 7));
        ::chmod(path.c_str(), 02640);
        const bool root = ::geteuid() == 0;
        if (root) {
            ASSERT_EQ(::chown(path.c_str(), 1234, 4321), 0);
        }
        const bool xattrs = has_user_xattrs(path);
        if (xattrs) {
            ASSERT_EQ(::setxattr(path.c_str(), "user.corvid.note", "kept", 4, 0), 0);
        }
        const auto inode = inode_of(path);

        TestIo io;
        Saved saved = save(path, edit, io);
        ASSERT_TRUE(saved.route.has_value()) << saved.route.error().render();
        EXPECT_TRUE(*saved.route == SaveRoute::replaced || *saved.route == SaveRoute::cloned);
        EXPECT_EQ(read_file(path), saved.expected);
        EXPECT_NE(inode_of(path), inode);
        EXPECT_EQ(io.count("sync"), 1);
        EXPECT_EQ(io.count("sync_folder"), 1);
        EXPECT_EQ(folder.names(), std::set<std::string>{"a.mp3"});

        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 02640u);
        if (root) {
            EXPECT_EQ(st.st_uid, 1234u);
            EXPECT_EQ(st.st_gid, 4321u);
        }
        if (xattrs) {
            char value[16] = {};
            EXPECT_EQ(::getxattr(path.c_str(), "user.corvid.note", value, sizeof value), 4);
            EXPECT_STREQ(value, "kept");
        }
    }
}

TEST(RewriteRoutes, ACloneIsTakenWhenMostOfTheFileStaysAndOnlyTheChangeIsWritten) {
    ScratchFolder folder;
    const std::string path = folder.file("a.wav");
    write_file(path, pattern_bytes(kTrackSize, 8));
    TestIo io;
    io.emulate_clone = true;
    Saved saved = save(path, Edit::grow_front_into_padding, io);
    EXPECT_EQ(saved.route.value(), SaveRoute::cloned);
    EXPECT_EQ(read_file(path), saved.expected);
    // The tag and the 4000 bytes that moved; the rest came with the clone
    // (whose emulation copies, outside these counts).
    EXPECT_EQ(io.bytes_written + io.bytes_copied, 5300u);
    EXPECT_EQ(io.count("clone_file"), 1);

    // Where the audio moves, a clone would save nothing: the pieces are streamed.
    TestIo moving;
    moving.emulate_clone = true;
    Saved grown = save(path, Edit::grow_front, moving);
    EXPECT_EQ(grown.route.value(), SaveRoute::replaced);
    EXPECT_EQ(moving.count("clone_file"), 0);
    EXPECT_EQ(read_file(path), grown.expected);
}

TEST(RewriteRoutes, ASymlinkedTrackHasItsTargetReplacedAndTheLinkStays) {
    ScratchFolder folder;
    ScratchFolder elsewhere;
    const std::string target = elsewhere.file("real.mp3");
    write_file(target, pattern_bytes(kTrackSize, 10));
    const std::string link = folder.file("link.mp3");
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
    TestIo io;
    Saved saved = save(link, Edit::grow_front, io);
    EXPECT_EQ(saved.route.value(), SaveRoute::replaced);
    char text[4096] = {};
    ASSERT_GT(::readlink(link.c_str(), text, sizeof text - 1), 0);
    EXPECT_EQ(std::string(text), target);
    EXPECT_EQ(read_file(target), saved.expected);
    EXPECT_EQ(folder.names(), std::set<std::string>{"link.mp3"});
    EXPECT_EQ(elsewhere.names(), std::set<std::string>{"real.mp3"});
}

// Where a rename would lose something, the track is rewritten over itself:
// same inode, new bytes, nothing left in the folder.
TEST(RewriteRoutes, FallsBackToInPlaceWhereARenameWouldLoseSomething) {
    struct Case {
        const char* why;
        bool hard_link;
        std::optional<bool> folder_writable;
        std::map<std::string, int> refuse;
        bool needs_xattrs;
        bool refuse_files = false;
    };
    const std::vector<Case> cases = {
        {"a second hard link", true, {}, {}, false},
        {"a folder that takes no new file", false, false, {}, false},
        {"an owner this process cannot give", false, {}, {{"set_owner", EPERM}}, false},
        {"a folder that refuses new files though it looks writable", false, {}, {}, false, true},
        {"an attribute this process cannot set", false, {}, {}, true},
        {"a rename the folder refuses (sticky folder)", false, {}, {{"rename", EPERM}}, false},
    };
    for (const auto& c : cases) {
        for (Edit edit : {Edit::grow_front, Edit::shrink_front, Edit::tag_at_end}) {
            SCOPED_TRACE(std::string(c.why) + " / edit " + std::to_string(static_cast<int>(edit)));
            ScratchFolder folder;
            const std::string path = folder.file("a.mp3");
            write_file(path, pattern_bytes(kTrackSize, 11));
            std::set<std::string> names = {"a.mp3"};
            if (c.hard_link) {
                ASSERT_EQ(::link(path.c_str(), folder.file("b.mp3").c_str()), 0);
                names.insert("b.mp3");
            }
            if (c.needs_xattrs) {
                if (!has_user_xattrs(path)) continue;  // no user extended attributes on this file system
                ASSERT_EQ(::setxattr(path.c_str(), "user.corvid.note", "x", 1, 0), 0);
            }
            const auto inode = inode_of(path);
            TestIo io;
            io.folder_writable = c.folder_writable;
            io.refuse = c.refuse;
            if (c.needs_xattrs) io.refuse_xattr = "user.corvid.note";
            if (c.refuse_files) io.refuse_files_in = folder.path();
            io.emulate_clone = true;
            if (c.refuse.contains("set_owner")) {
                // A temp file that already has the track's owner needs no chown:
                // give the track another (only root can).
                if (::geteuid() != 0) continue;
                ASSERT_EQ(::chown(path.c_str(), 4242, ::getegid()), 0);
            }
            Saved saved = save(path, edit, io);
            ASSERT_TRUE(saved.route.has_value()) << saved.route.error().render();
            EXPECT_EQ(*saved.route, edit == Edit::tag_at_end ? SaveRoute::patched : SaveRoute::in_place);
            EXPECT_EQ(read_file(path), saved.expected);
            EXPECT_EQ(inode_of(path), inode);
            if (c.hard_link) {
                EXPECT_EQ(read_file(folder.file("b.mp3")), saved.expected);
            }
            EXPECT_EQ(folder.names(), names);
        }
    }
}

// Another program wrote to the track between the read and the save, or put
// another file in its place: its work stays, the save fails and writes nothing.
TEST(RewriteRoutes, ATrackChangedSinceItWasReadIsNotTouched) {
    struct Case {
        const char* what;
        std::function<void(const std::string&)> meanwhile;
    };
    const std::vector<Case> cases = {
        {"rewritten shorter", [](const std::string& p) { write_file(p, pattern_bytes(900, 14)); }},
        {"a tag edited in place, same length",
         [](const std::string& p) {
             std::fstream f(p, std::ios::in | std::ios::out | std::ios::binary);
             f.seekp(3);
             f.put('X');
         }},
        {"still growing", [](const std::string& p) { std::ofstream(p, std::ios::app | std::ios::binary) << "more"; }},
        {"replaced by a rename",
         [](const std::string& p) {
             write_file(p + ".new", pattern_bytes(1000, 15));
             ASSERT_EQ(::rename((p + ".new").c_str(), p.c_str()), 0);
         }},
    };
    for (const auto& c : cases) {
        for (Edit edit : {Edit::same_length, Edit::grow_front, Edit::tag_at_end}) {
            SCOPED_TRACE(std::string(c.what) + " / edit " + std::to_string(static_cast<int>(edit)));
            ScratchFolder folder;
            const std::string path = folder.file("a.mp3");
            write_file(path, pattern_bytes(1000, 12));
            auto track = FileSource::open(path, FileSource::Mode::read_write).value();
            FileImage image(track);
            ASSERT_TRUE(apply(image, edit).has_value());
            // Times on some file systems are coarse: a change in the same tick must still show.
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            c.meanwhile(path);
            const Bytes theirs = read_file(path);
            TestIo io;
            auto route = commit_image_with(image, track, io);
            ASSERT_FALSE(route.has_value());
            EXPECT_EQ(route.error().render(), "The track changed while it was saved");
            EXPECT_EQ(read_file(path), theirs);
            EXPECT_EQ(io.count("write") + io.count("rename"), 0);
            EXPECT_EQ(folder.names(), std::set<std::string>{"a.mp3"});
        }
    }
}

// Another program appends to the track while the save is under way, after
// the track was read and before the save's last look at it (the new file's
// flush, or the journal's): its bytes stay, and the save fails untouched,
// on every route.
TEST(RewriteRoutes, AWriteDuringTheSaveIsNotLost) {
    for (Edit edit : {Edit::same_length, Edit::grow_front, Edit::tag_at_end}) {
        SCOPED_TRACE(static_cast<int>(edit));
        ScratchFolder folder;
        const std::string path = folder.file("a.mp3");
        write_file(path, pattern_bytes(kTrackSize, 16));
        TestIo io;
        bool appended = false;
        io.before_step = [&](const std::string& call) {
            if (appended || (call != "sync" && call != "sync_data")) return;
            appended = true;
            std::ofstream(path, std::ios::app | std::ios::binary) << "more";
        };
        const Bytes before = read_file(path);
        Saved saved = save(path, edit, io);
        ASSERT_TRUE(appended);
        ASSERT_FALSE(saved.route.has_value());
        EXPECT_EQ(saved.route.error().render(), "The track changed while it was saved");
        Bytes theirs = before;
        for (char c : std::string("more")) theirs.push_back(static_cast<std::uint8_t>(c));
        EXPECT_EQ(read_file(path), theirs);
        EXPECT_EQ(folder.names(), std::set<std::string>{"a.mp3"});
    }
}

}  // namespace
}  // namespace tw
