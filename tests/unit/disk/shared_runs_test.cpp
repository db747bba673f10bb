// Work shared by saves side by side (a folder's listing, a folder's flush):
// every caller gets the result of a run that began after its call, and
// callers that arrive together share runs.
#include <gtest/gtest.h>

#include <unistd.h>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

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
    for (std::size_t i = 0; i < kCallers; ++i)
        EXPECT_GT(got[i], called_after[i]) << "caller " << i << " got an older run";
    EXPECT_LE(begun.load(), 3) << "the callers that came during a run did not share the next one";

    // Another key is another piece of work, and a caller alone runs it at once.
    EXPECT_EQ(runs.run("other", [] { return 7; }), 7);
    EXPECT_EQ(runs.run("other", [] { return 8; }), 8);
}

}  // namespace
}  // namespace tw
