// The rating in an ID3v2 tag: which POPM and TXXX frames go, which stay, and
// what the frames that stay hold afterwards.
#include <gtest/gtest.h>

#include "commands/id3v2_rating.h"
#include "support/bytes.h"
#include "tags/id3v2/typed_body.h"
#include "tags/id3v2/writer.h"

namespace tw {
namespace {

using id3v2::Frame;
using id3v2::RawContent;

using namespace tw::testing;

// A POPM body as stored: owner, zero, rating byte, counter bytes.
Frame popm(std::string_view owner, std::uint8_t rating, const Bytes& counter, std::uint16_t flags = 0,
           const Bytes& prefix = {}) {
    return Frame{"POPM", flags, RawContent{prefix + B(owner) + Bytes{0, rating} + counter}};
}
// A TXXX frame as the reader gives it.
Frame txxx(std::string_view description, std::string_view value) {
    Frame frame{"TXXX", 0, RawContent{Bytes{3} + B(description) + Bytes{0} + B(value)}};
    id3v2::read_typed_body(frame);
    return frame;
}
Frame tit2() { return Frame{"TIT2", 0, RawContent{Bytes{3} + B("t")}}; }

// Each frame as its identifier and its rendered body.
std::vector<std::pair<std::string, Bytes>> rendered(const id3v2::Tag& tag) {
    std::vector<std::pair<std::string, Bytes>> out;
    for (const Frame& f : tag.frames) out.emplace_back(f.id, *id3v2::render_frame_body(f));
    return out;
}

TEST(Id3v2Rating, KeepsOtherPlayersPlayCountsAndClearsEveryOtherRating) {
    const Bytes counter7 = Bytes{0, 0, 0, 7};
    const Bytes counter_wide = Bytes{1, 0, 0, 0, 0};  // counters grow past four bytes
    const id3v2::Tag original{
        0,
        {
            popm("player@example.org", 196, counter7),      // counts plays: stays
            txxx("rating", "3"),                            // any letter case: goes
            popm("Windows Media Player 9 Series", 64, {}),  // no counter: goes
            tit2(),
            popm(CORVID_POPM_OWNER, 153, counter7),                                                // our own: replaced
            popm("zero@example.org", 255, Bytes{0, 0, 0, 0}),                                      // counter 0: goes
            popm("grouped@example.org", 10, counter_wide, id3v2::frame_flag::grouping, Bytes{9}),  // stays
            txxx("RATING", "153"),
            txxx("Rating", "x"),
            popm("packed@example.org", 10, counter7, id3v2::frame_flag::compression),  // unreadable: goes
            txxx("TAGS", "a"),
        }};

    for (bool write : {true, false}) {
        id3v2::Tag tag = original;
        rewrite_id3v2_rating(tag, write, 204);
        const std::uint8_t kept = write ? 204 : 0;
        // The frames that stay keep their places.
        std::vector<std::pair<std::string, Bytes>> want = {
            {"POPM", B("player@example.org") + Bytes{0, kept} + counter7},
            {"TIT2", Bytes{3} + B("t")},
            {"POPM", Bytes{9} + B("grouped@example.org") + Bytes{0, kept} + counter_wide},
            {"TXXX", Bytes{3} + B("TAGS") + Bytes{0} + B("a")},
        };
        if (write) {
            want.push_back({"POPM", B(CORVID_POPM_OWNER) + Bytes{0, 204, 0, 0, 0, 0}});
            want.push_back({"TXXX", Bytes{3} + B("RATING") + Bytes{0} + B("204")});
        }
        EXPECT_EQ(rendered(tag), want) << (write ? "write" : "clear");
    }
}

}  // namespace
}  // namespace tw
