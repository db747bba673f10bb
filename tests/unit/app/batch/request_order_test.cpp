// The order of a batch: requests on one track one after another in the order
// read, requests on other tracks side by side, records out in request order,
// never more than the window held.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>

#include "batch/request_order.h"

namespace tw {
namespace {

std::vector<std::uint64_t> start_all(RequestOrder& order) {
    std::vector<std::uint64_t> started;
    while (auto n = order.start_next()) started.push_back(*n);
    return started;
}

TEST(RequestOrder, OneTrackWaitsItsTurnOtherTracksGoAhead) {
    RequestOrder order(16);
    order.admit({"a"});       // 0
    order.admit({"b"});       // 1
    order.admit({"a"});       // 2: after 0
    order.admit_done();       // 3: a line that is no request
    order.admit({"c", "b"});  // 4: after 1 (a second name of track b)
    order.admit({"d"});       // 5
    EXPECT_EQ(start_all(order), (std::vector<std::uint64_t>{0, 1, 5}));
    EXPECT_EQ(order.waiting(), 2u);

    order.finish(5);
    EXPECT_FALSE(order.take_printable()) << "a record went out before an earlier one";
    order.finish(1);
    EXPECT_EQ(start_all(order), (std::vector<std::uint64_t>{4}));
    order.finish(0);
    EXPECT_EQ(start_all(order), (std::vector<std::uint64_t>{2}));
    EXPECT_EQ(order.take_printable(), 0u);
    EXPECT_EQ(order.take_printable(), 1u);
    EXPECT_FALSE(order.take_printable());
    order.finish(2);
    order.finish(4);
    for (std::uint64_t n = 2; n <= 5; ++n) EXPECT_EQ(order.take_printable(), n);
    EXPECT_TRUE(order.empty());
}

TEST(RequestOrder, TheWindowBoundsWhatIsHeldUntilItsRecordLeaves) {
    RequestOrder order(3);
    order.admit({"a"});
    order.admit({"b"});
    order.admit_done();
    EXPECT_FALSE(order.has_room());
    start_all(order);
    order.finish(1);
    EXPECT_FALSE(order.has_room()) << "the first record has not left yet";
    order.finish(0);
    EXPECT_EQ(order.take_printable(), 0u);
    EXPECT_TRUE(order.has_room());
}

TEST(RequestOrder, AStopDropsWhatHasNotStartedAndLeavesWhatRuns) {
    RequestOrder order(8);
    order.admit({"a"});  // 0 runs
    order.admit({"a"});  // 1 waits for 0
    order.admit({"b"});  // 2 ready, not started
    ASSERT_EQ(order.start_next(), 0u);
    EXPECT_EQ(order.drop_waiting(), (std::vector<std::uint64_t>{1, 2}));
    EXPECT_EQ(order.waiting(), 0u);
    order.finish(0);
    EXPECT_FALSE(order.start_next()) << "a dropped request started";
    for (std::uint64_t n = 0; n <= 2; ++n) EXPECT_EQ(order.take_printable(), n);
    EXPECT_TRUE(order.empty());
}

// Random admissions, starts and finishes against the rules themselves: no
// two requests on one track run together, none starts while an earlier one
// on its track has not finished, records leave 0, 1, 2, ... and all of them do.
TEST(RequestOrder, RandomWorkKeepsEveryRule) {
    std::mt19937 rng(7);
    for (int round = 0; round < 200; ++round) {
        const std::size_t window = 1 + rng() % 6;
        RequestOrder order(window);
        std::map<std::uint64_t, std::vector<std::string>> tracks_of;
        std::set<std::uint64_t> running, finished;
        std::uint64_t admitted = 0, printed = 0;
        const std::uint64_t total = 60;
        while (printed < total) {
            const unsigned move = rng() % 4;
            if (move == 0 && admitted < total && order.has_room()) {
                std::vector<std::string> tracks;
                for (int t = 0; t < 1 + static_cast<int>(rng() % 2); ++t)
                    tracks.push_back(std::string(1, 'a' + rng() % 4));
                if (rng() % 8 == 0) {
                    order.admit_done();
                    finished.insert(admitted);
                } else {
                    order.admit(tracks);
                    tracks_of[admitted] = tracks;
                }
                ++admitted;
            } else if (move == 1) {
                if (auto n = order.start_next()) {
                    for (std::uint64_t earlier = 0; earlier < *n; ++earlier) {
                        if (finished.count(earlier)) continue;
                        for (const auto& t : tracks_of[*n]) {
                            const auto& other = tracks_of[earlier];
                            ASSERT_EQ(std::count(other.begin(), other.end(), t), 0)
                                << *n << " started before " << earlier << " on track " << t;
                        }
                    }
                    running.insert(*n);
                }
            } else if (move == 2 && !running.empty()) {
                auto it = running.begin();
                std::advance(it, static_cast<long>(rng() % running.size()));
                order.finish(*it);
                finished.insert(*it);
                running.erase(it);
            } else if (move == 3) {
                if (auto n = order.take_printable()) {
                    ASSERT_EQ(*n, printed);
                    ASSERT_TRUE(finished.count(*n));
                    ++printed;
                }
            }
            ASSERT_LE(admitted - printed, window);
            // Nothing stalls: with work left, something can always move.
            if (running.empty() && printed < admitted && !order.has_room()) {
                ASSERT_TRUE(order.waiting() > 0 || finished.count(printed));
            }
        }
        EXPECT_TRUE(order.empty());
    }
}

}  // namespace
}  // namespace tw
