// Work shared by saves side by side (a folder's listing, a folder's flush):
// every caller gets the result of a run that began after its call, and
// callers that arrive together share runs.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>

#include "disk/folder_listing.h"
#include "disk/shared_runs.h"

namespace tw {
namespace {

TEST(SharedRuns, EachCallerGetsARunThatBeganAfterItsCall) {
    SharedRuns<int> runs;
    std::atomic<int> begun{0}, arrived{0};
    constexpr std::size_t kCallers = 16;
    std::vector<int> called_after(kCallers), got(kCallers);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < kCallers; ++i) {
        threads.emplace_back([&, i] {
            called_after[i] = begun.load();  // runs begun before this call
            ++arrived;
            got[i] = runs.run("folder", [&] {
                const int number = ++begun;
                // The first run lasts until every caller has come: they arrive while it runs.
                for (int wait = 0; number == 1 && arrived.load() < static_cast<int>(kCallers) && wait < 5000; ++wait) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                return number;
            });
        });
    }
    for (auto& t : threads) t.join();
    for (std::size_t i = 0; i < kCallers; ++i) EXPECT_GT(got[i], called_after[i]) << "caller " << i << " got an older run";
    EXPECT_LE(begun.load(), 3) << "the callers that came during a run did not share the next one";

    // Another key is another piece of work, and a caller alone runs it at once.
    EXPECT_EQ(runs.run("other", [] { return 7; }), 7);
    EXPECT_EQ(runs.run("other", [] { return 8; }), 8);
}

TEST(FolderListing, TheNamesHoldingThePartAndNoOthers) {
    const auto dir = std::filesystem::temp_directory_path() / ("corvid-listing-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    for (const char* name : {"a.mp3", ".a.mp3.corvid-x1Y2z3", ".corvid-journal-1-2", "b.corvid-.flac", "c.flac"}) {
        std::ofstream(dir / name) << "x";
    }
    auto names = folder_names_holding(dir.string(), ".corvid-");
    ASSERT_TRUE(names);
    std::sort(names->begin(), names->end());
    EXPECT_EQ(*names, (std::vector<std::string>{".a.mp3.corvid-x1Y2z3", ".corvid-journal-1-2", "b.corvid-.flac"}));
    std::filesystem::remove_all(dir);
    auto gone = folder_names_holding(dir.string(), ".corvid-");
    ASSERT_FALSE(gone);
    EXPECT_EQ(gone.error().os_errno, ENOENT);
}

}  // namespace
}  // namespace tw
