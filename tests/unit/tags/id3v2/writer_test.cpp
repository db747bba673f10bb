// ID3v2: writing ID3v2.4 tags: the layout, what reads back, what is refused.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "core/messages.h"
#include "support/id3v2_bytes.h"
#include "tags/id3v2/reader.h"
#include "tags/id3v2/writer.h"

namespace tw::id3v2 {
namespace {

using namespace tw::testing;

// The body a frame is written with: as read, for a frame read and not edited.
Bytes body_of(const Frame& f) { return *render_frame_body(f); }

TEST(Id3v2Write, LaysOutHeaderFramesAndPadding) {
    Tag t;
    t.flags = tag_flag::experimental | tag_flag::unsynchronisation;  // only experimental survives
    t.frames.push_back(make_popularimeter_frame("me@x", 204, 0));
    t.frames.push_back(make_user_text_frame("RATING", "204"));
    auto bytes = render_tag(t);
    ASSERT_TRUE(bytes);
    const Bytes popm = frame24("POPM", B("me@x") + Bytes{0, 204, 0, 0, 0, 0});
    const Bytes txxx = frame24("TXXX", user_text_body("RATING", "204"));
    const Bytes frames = popm + txxx;
    EXPECT_EQ(*bytes, id3v2_header(4, tag_flag::experimental, frames.size() + 1024) + frames + Bytes(1024, 0));

    // With the footer flag: no padding, a footer mirroring the header.
    t.flags = tag_flag::footer;
    auto footed = render_tag(t);
    ASSERT_TRUE(footed);
    Bytes footer = B("3DI") + Bytes{4, 0, tag_flag::footer} + synchsafe(static_cast<std::uint32_t>(frames.size()));
    EXPECT_EQ(*footed, id3v2_header(4, tag_flag::footer, frames.size()) + frames + footer);

    EXPECT_EQ(*render_tag(Tag{}), Bytes{});  // no frames: nothing at all
    // Unless a frameless tag is asked for: the header and the padding.
    EXPECT_EQ(render_frameless_tag(), id3v2_header(4, 0, 1024) + Bytes(1024, 0));
}

TEST(Id3v2Write, ReadBackGivesTheSameFrames) {
    Tag t;
    t.frames.push_back(Frame{"TCON", 0, TextContent{TextEncoding::utf8, "Deep House"}});
    t.frames.push_back(Frame{"PRIV", frame_flag::read_only, RawContent{B(std::string_view("owner\0\xFF\xE0", 8))}});
    t.frames.push_back(make_user_text_frame("TAGS", "a; b"));
    auto bytes = render_tag(t);
    ASSERT_TRUE(bytes);
    auto back = parse_tag(*bytes);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->tag.frames.size(), 3u);
    EXPECT_EQ(body_of(back->tag.frames[0]), text_body("Deep House"));
    EXPECT_EQ(body_of(back->tag.frames[1]), B(std::string_view("owner\0\xFF\xE0", 8)));
    EXPECT_EQ(back->tag.frames[1].flags, frame_flag::read_only);
    EXPECT_EQ(user_frame_description(back->tag.frames[2]), "TAGS");
}

TEST(Id3v2Write, RefusesFramesWhoseContentDoesNotSuitTheIdentifier) {
    struct Case {
        Frame frame;
        std::string error;
    };
    const std::vector<Case> cases = {
        {Frame{"POPM", 0, TextContent{TextEncoding::utf8, "204"}},
         "ID3v2: Attempted to write an invalid frame. ID: \"POPM\", Value: \"Text\""},
        {Frame{"TIT2", 0, UserTextContent{TextEncoding::utf8, "d", "v"}},
         "ID3v2: Attempted to write an invalid frame. ID: \"TIT2\", Value: \"UserText\""},
        {Frame{"COMM", 0, PopularimeterContent{"x", 1, {}}},
         "ID3v2: Attempted to write an invalid frame. ID: \"COMM\", Value: \"Popularimeter\""},
        {Frame{"PRIV", frame_flag::encryption, RawContent{Bytes{0x81, 1, 2}}},
         "ID3v2: Attempted to write an encrypted frame with an invalid method symbol (129)"},
    };
    for (const auto& c : cases) {
        Tag t;
        t.frames.push_back(Frame{"TIT2", 0, TextContent{TextEncoding::utf8, "fine"}});
        t.frames.push_back(c.frame);
        auto bytes = render_tag(t);
        ASSERT_FALSE(bytes);
        EXPECT_EQ(bytes.error().message, c.error);
    }
    // Text kinds that a few non-T identifiers take, and raw bodies are never checked.
    Tag ok;
    ok.frames.push_back(Frame{"GRP1", 0, TextContent{TextEncoding::utf8, "g"}});
    ok.frames.push_back(Frame{"WOAR", 0, UrlContent{"http://x"}});
    ok.frames.push_back(Frame{"POPM", 0, RawContent{B("anything")}});
    EXPECT_TRUE(render_tag(ok));
}

TEST(Id3v2Write, RefusesTagsOf256MegabytesOrMore) {
    // The limit counts frames and padding together, and is checked before the
    // padding is built: a small frame with padding one byte past the limit
    // shows the refusal without building 256 MB.
    Tag t;
    t.frames.push_back(Frame{"PRIV", 0, RawContent{B("owner")}});
    const std::uint32_t frame_bytes = 10 + 5;
    EXPECT_EQ(render_tag(t, kMaxTagSize - frame_bytes + 1).error().message, kTooMuchData);
    EXPECT_EQ(render_tag(t, std::numeric_limits<std::uint32_t>::max()).error().message, kTooMuchData);
}

}  // namespace
}  // namespace tw::id3v2
