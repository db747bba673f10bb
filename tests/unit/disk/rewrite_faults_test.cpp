// Failures injected at every step of every way a save can go: each write,
// copy, clone, flush, truncation, reservation, attribute, link and rename.
// After each run, and the next run's look for an unfinished save, the track
// holds its old bytes or its new ones, whole: the old ones after a failed
// save, unless the error says the next run finishes it; and no file is left
// in the folder.
#include <gtest/gtest.h>
#include <sys/xattr.h>

#include <functional>

#include "core/messages.h"
#include "disk/journal.h"
#include "disk/rewrite_route.h"
#include "support/rewrite_test_io.h"
#include "support/source_bytes.h"

namespace tw {
namespace {

using namespace tw::testing;

struct Scenario {
    const char* name;
    std::function<Result<void>(FileImage&)> edit;
    bool force_in_place = false;
    bool hard_link = false;
    bool emulate_clone = false;
    bool with_xattr = false;
};

constexpr std::size_t kOldSize = 30000;
constexpr std::size_t kChunk = 4096;
// Moves in place go in several steps, some overlapping their own source.
constexpr std::uint64_t kMoveChunk = 3000;

const std::vector<Scenario>& scenarios() {
    static const std::vector<Scenario> all = {
        {"patch of two tags",
         [](FileImage& i) -> Result<void> {
             TW_CHECK(i.splice(0, 600, pattern_bytes(600, 1)));
             return i.splice(i.size() - 128, 128, pattern_bytes(128, 2));
         }},
        {"new file, tag grown at the front", [](FileImage& i) { return i.splice(0, 100, pattern_bytes(2100, 3)); },
         false, false, false, true},
        {"patch, tag grown at the end",
         [](FileImage& i) { return i.splice(i.size() - 128, 128, pattern_bytes(900, 4)); }, false, false, true, true},
        {"clone, tag grown into padding that takes part of it",
         [](FileImage& i) -> Result<void> {
             TW_CHECK(i.splice(0, 100, pattern_bytes(700, 10)));
             return i.splice(3000, 600, {});  // 2400 bytes move, the rest stays
         },
         false, false, true, true},
        {"in place, grown at the front", [](FileImage& i) { return i.splice(0, 100, pattern_bytes(9000, 5)); }, true},
        {"in place, shrunk at the front and grown at the end",
         [](FileImage& i) -> Result<void> {
             TW_CHECK(i.splice(0, 7000, pattern_bytes(50, 6)));
             return i.splice(i.size() - 10, 10, pattern_bytes(5000, 7));
         },
         true},
        {"in place, derived bytes",
         [](FileImage& i) -> Result<void> {
             TW_CHECK(i.splice(0, 100, pattern_bytes(300, 8)));
             return i.splice_derived(5000, 8000, std::make_shared<XoredRange>(1000, 12000, 0xA5));
         },
         true},
        {"hard-linked track, tag grown at the front",
         [](FileImage& i) { return i.splice(0, 100, pattern_bytes(5000, 9)); }, false, true},
    };
    return all;
}

struct Outcome {
    Result<SaveRoute> route;
    Bytes old_bytes;
    Bytes new_bytes;
    Bytes now;         // after the save
    Bytes after_next;  // after the next run looked for an unfinished save
    bool finished_by_next = false;
    std::set<std::string> names_before;
    std::set<std::string> names_after;  // after the next run

    bool left_to_finish() const {
        return !route && route.error().render().find(kSaveLeftToFinish) != std::string::npos;
    }
};

// One save of `scenario` on a fresh track, with `io` set up by the caller.
Outcome run(const Scenario& scenario, TestIo& io) {
    ScratchFolder folder;
    const std::string path = folder.file("a.mp3");
    Outcome out{SaveRoute::unchanged, pattern_bytes(kOldSize, 77), {}, {}, {}, false, {}, {}};
    write_file(path, out.old_bytes);
    if (scenario.hard_link) {
        EXPECT_EQ(::link(path.c_str(), folder.file("b.mp3").c_str()), 0);
    }
    if (scenario.with_xattr) (void)::setxattr(path.c_str(), "user.corvid.note", "x", 1, 0);
    out.names_before = folder.names();
    {
        auto track = FileSource::open(path, FileSource::Mode::read_write).value();
        FileImage image(track);
        EXPECT_TRUE(scenario.edit(image).has_value());
        out.new_bytes = read_all(image);
        io.emulate_clone = scenario.emulate_clone;
        out.route = commit_image_with(image, track, io, RewriteOptions{kChunk, scenario.force_in_place, kMoveChunk});
    }
    out.now = read_file(path);
    {
        auto track = FileSource::open_locked(path, FileSource::Mode::read_only).value();
        auto finished = finish_interrupted_save(track, system_rewrite_io());
        EXPECT_TRUE(finished.has_value()) << finished.error().render();
        out.finished_by_next = finished.value_or(false);
    }
    out.after_next = read_file(path);
    out.names_after = folder.names();
    return out;
}

TEST(RewriteFaults, AnySingleFailingStepLeavesTheOldTrackOrTheNewOneAndNoStrayFile) {
    for (const auto& scenario : scenarios()) {
        TestIo dry;
        Outcome clean = run(scenario, dry);
        ASSERT_TRUE(clean.route.has_value()) << scenario.name << ": " << clean.route.error().render();
        ASSERT_EQ(clean.now, clean.new_bytes) << scenario.name;
        // Each scenario takes the way its name says.
        const std::string name = scenario.name;
        const SaveRoute want = name.starts_with("patch")   ? SaveRoute::patched
                               : name.starts_with("new")   ? SaveRoute::replaced
                               : name.starts_with("clone") ? SaveRoute::cloned
                                                           : SaveRoute::in_place;
        EXPECT_EQ(*clean.route, want) << name;
        for (int err : {EIO, ENOSPC, EPERM}) {
            int failures = 0;
            for (int step = 1; step <= dry.steps; ++step) {
                SCOPED_TRACE(std::string(scenario.name) + ", errno " + std::to_string(err) + " at step " +
                             std::to_string(step));
                TestIo io;
                io.fail_at = step;
                io.fail_errno = err;
                Outcome out = run(scenario, io);
                if (!io.injected) break;  // a different way took fewer steps: every step is covered
                if (out.route) {
                    EXPECT_EQ(out.now, out.new_bytes);
                    EXPECT_FALSE(out.finished_by_next);
                } else if (out.left_to_finish()) {
                    ++failures;
                    EXPECT_TRUE(out.finished_by_next);
                    EXPECT_EQ(out.after_next, out.new_bytes);
                } else {
                    ++failures;
                    EXPECT_EQ(out.now, out.old_bytes) << out.route.error().render();
                }
                EXPECT_EQ(out.after_next, out.route || out.left_to_finish() ? out.new_bytes : out.old_bytes);
                EXPECT_EQ(out.names_after, out.names_before);
            }
            EXPECT_GT(failures, 0) << scenario.name;
        }
    }
}

// A disk that fails and keeps failing: a save never claims a track intact
// that is not. The track is the old one, or the error says that the next run
// finishes the save, and once the disk works again that run does.
TEST(RewriteFaults, ADiskThatKeepsFailingLeavesTheOldTrackOrASaveTheNextRunFinishes) {
    for (const auto& scenario : scenarios()) {
        TestIo dry;
        ASSERT_TRUE(run(scenario, dry).route.has_value());
        for (int step = 1; step <= dry.steps; ++step) {
            SCOPED_TRACE(std::string(scenario.name) + ", failing from step " + std::to_string(step));
            TestIo io;
            io.fail_at = step;
            io.keep_failing = true;
            Outcome out = run(scenario, io);
            if (!io.injected) break;
            if (out.route) {
                EXPECT_EQ(out.now, out.new_bytes);
            } else if (!out.left_to_finish()) {
                EXPECT_EQ(out.now, out.old_bytes) << out.route.error().render();
            }
            EXPECT_TRUE(out.after_next == out.old_bytes || out.after_next == out.new_bytes);
            if (out.left_to_finish()) {
                EXPECT_EQ(out.after_next, out.new_bytes);
            }
            EXPECT_EQ(out.names_after, out.names_before);
        }
    }
}

// A kill at any moment: from some step on, nothing the save does reaches the
// disk any more (the step itself, if a write, half), and it cleans nothing
// up. The next run finds the track old or new, and new whenever the save
// had sealed its journal; nothing is left in the folder.
TEST(RewriteFaults, AKillAtAnyStepLeavesTheOldTrackOrTheNewOneAfterTheNextRun) {
    for (const auto& scenario : scenarios()) {
        TestIo dry;
        ASSERT_TRUE(run(scenario, dry).route.has_value());
        int finished = 0;
        for (int step = 1; step <= dry.steps; ++step) {
            SCOPED_TRACE(std::string(scenario.name) + ", killed at step " + std::to_string(step));
            TestIo io;
            io.fail_at = step;
            io.keep_failing = true;
            io.tear_writes = true;
            Outcome out = run(scenario, io);
            if (!io.injected) break;
            EXPECT_TRUE(out.after_next == out.old_bytes || out.after_next == out.new_bytes);
            finished += out.finished_by_next;
            EXPECT_EQ(out.names_after, out.names_before);
        }
        if (std::string(scenario.name).starts_with("in place") || std::string(scenario.name).starts_with("hard")) {
            EXPECT_GT(finished, 0) << scenario.name;
        }
    }
}

}  // namespace
}  // namespace tw
