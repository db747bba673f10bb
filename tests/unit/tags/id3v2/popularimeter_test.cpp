// POPM frames: read by the reader's one decoder into the content the writer
// renders, written back as read until the rating changes, and read the same
// way where the body stays raw.
#include <gtest/gtest.h>

#include "support/id3v2_bytes.h"
#include "tags/id3v2/popularimeter.h"
#include "tags/id3v2/reader.h"
#include "tags/id3v2/writer.h"

namespace tw::id3v2 {
namespace {

using namespace tw::testing;

// A POPM body as stored: owner, zero, rating byte, counter bytes.
Bytes popm_body(std::string_view owner, std::uint8_t rating, const Bytes& counter) {
    return B(owner) + Bytes{0, rating} + counter;
}
Frame popm(std::string_view owner, std::uint8_t rating, const Bytes& counter, std::uint16_t flags = 0,
           const Bytes& prefix = {}) {
    return Frame{"POPM", flags, RawContent{prefix + popm_body(owner, rating, counter)}};
}
Bytes body_of(const Frame& f) { return *render_frame_body(f); }

TEST(Id3v2Popularimeter, IsReadTypedKeptAsReadAndEditedOnlyInItsRatingByte) {
    // A Latin-1 owner and a five-byte counter, which this program never writes itself.
    const Bytes counter{1, 0, 0, 0, 0};
    const Bytes body = popm_body("j\xF6rg@x", 196, counter);
    const Bytes frames = frame23("POPM", body) + frame23("POPM", B("a@x") + Bytes{0});  // the second has no rating
    auto read = parse_tag(id3v2_tag(3, 0, frames));
    ASSERT_TRUE(read);
    ASSERT_EQ(read->tag.frames.size(), 2u);
    Frame& typed = read->tag.frames[0];
    const auto* content = std::get_if<PopularimeterContent>(&typed.content);
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->owner, "j\xC3\xB6rg@x");
    EXPECT_EQ(content->rating, 196);
    EXPECT_EQ(content->counter, counter);
    EXPECT_EQ(body_of(typed), body);
    EXPECT_TRUE(std::holds_alternative<RawContent>(read->tag.frames[1].content));
    EXPECT_EQ(popularimeter_of(read->tag.frames[1]), std::nullopt);

    ASSERT_TRUE(set_popularimeter_rating(typed, 204));
    EXPECT_EQ(body_of(typed), popm_body("j\xF6rg@x", 204, counter));
}

TEST(Id3v2Popularimeter, ReadsOwnersAndCountersOfEveryLayout) {
    struct Case {
        const char* name;
        Frame frame;
        std::optional<PopularimeterContent> content;
    };
    const std::vector<Case> cases = {
        {"Latin-1 owner", popm("j\xF6rg@x", 1, Bytes{0, 0, 0, 1}),
         PopularimeterContent{"j\xC3\xB6rg@x", 1, {0, 0, 0, 1}}},
        {"no counter", popm("a@x", 1, {}), PopularimeterContent{"a@x", 1, {}}},
        {"zero counter", popm("a@x", 1, Bytes{0, 0, 0, 0}), PopularimeterContent{"a@x", 1, {0, 0, 0, 0}}},
        {"empty owner", popm("", 1, Bytes{0, 0, 0, 2}), PopularimeterContent{"", 1, {0, 0, 0, 2}}},
        {"grouped", popm("g@x", 7, Bytes{0, 0, 0, 3}, frame_flag::grouping, Bytes{9}),
         PopularimeterContent{"g@x", 7, {0, 0, 0, 3}}},
        {"no rating byte", Frame{"POPM", 0, RawContent{B("a@x") + Bytes{0}}}, std::nullopt},
        {"no terminator", Frame{"POPM", 0, RawContent{B("a@x")}}, std::nullopt},
        {"grouped, empty", Frame{"POPM", frame_flag::grouping, RawContent{}}, std::nullopt},
        {"encrypted", popm("a@x", 1, Bytes{0, 0, 0, 1}, frame_flag::encryption), std::nullopt},
        {"not POPM", Frame{"PRIV", 0, RawContent{popm_body("a@x", 1, {})}}, std::nullopt},
    };
    for (const auto& c : cases) {
        auto got = popularimeter_of(c.frame);
        ASSERT_EQ(got.has_value(), c.content.has_value()) << c.name;
        if (!got) continue;
        EXPECT_EQ(got->owner, c.content->owner) << c.name;
        EXPECT_EQ(got->rating, c.content->rating) << c.name;
        EXPECT_EQ(got->counter, c.content->counter) << c.name;
    }
}

TEST(Id3v2Popularimeter, ARawBodyKeepsItsGroupByteWhenTheRatingChanges) {
    Frame grouped = popm("g@x", 7, Bytes{0, 0, 0, 3, 1}, frame_flag::grouping, Bytes{9});
    ASSERT_TRUE(set_popularimeter_rating(grouped, 255));
    EXPECT_EQ(std::get<RawContent>(grouped.content).body, Bytes{9} + popm_body("g@x", 255, Bytes{0, 0, 0, 3, 1}));

    Frame unreadable = Frame{"POPM", 0, RawContent{B("a@x")}};
    EXPECT_FALSE(set_popularimeter_rating(unreadable, 255));
    EXPECT_EQ(std::get<RawContent>(unreadable.content).body, B("a@x"));
}

}  // namespace
}  // namespace tw::id3v2
