// ID3v2 tags as generic tags and back: which frames become items, how their
// values decode, and what goes back in which order.
#include <gtest/gtest.h>

#include "generic/id3v2_mapping.h"
#include "support/bytes.h"
#include "tags/id3v2/typed_body.h"
#include "tags/id3v2/writer.h"

namespace tw {
namespace {

using namespace tw::testing;

// A frame of this body as the reader gives it (typed where it has a kind).
id3v2::Frame as_read(std::string id, std::string_view body) {
    id3v2::Frame frame{std::move(id), 0, id3v2::RawContent{B(body)}};
    id3v2::read_typed_body(frame);
    return frame;
}
std::string text_body(std::string_view s) { return std::string("\x03", 1) + std::string(s); }

TEST(GenericId3v2, ExpressesManagedFramesAndCarriesTheRestInOrder) {
    id3v2::Tag t;
    t.frames = {as_read("APIC", "picture"),
                as_read("TCON", text_body("Rock")),
                as_read("PRIV", "p"),
                as_read("TXXX", text_body(std::string("RATING\0x", 8))),
                as_read("TRCK", text_body("3")),
                as_read("TXXX", text_body(std::string("TAGS\0kept", 9))),
                as_read("TXXX", text_body(std::string("\0empty", 6))),
                as_read("POPM", std::string("a@b\0\x33\0\0\0\0", 9)),
                as_read("TBPM", text_body("120"))};
    GenericTag g = id3v2_to_generic(t);
    ASSERT_EQ(g.items().size(), 4u);
    EXPECT_EQ(g.items()[0], (GenericItem{NamedKey::genre, TextValue{"Rock"}}));
    EXPECT_EQ(g.items()[1], (GenericItem{std::string("RATING"), TextValue{"x"}}));
    EXPECT_EQ(std::get<NamedKey>(g.items()[2].key), NamedKey::rating);
    EXPECT_EQ(g.items()[3], (GenericItem{NamedKey::integer_bpm, TextValue{"120"}}));

    g.add_text(NamedKey::genre, "Jazz");
    id3v2::Tag back = generic_to_id3v2(g);
    std::vector<std::string> ids;
    for (const auto& f : back.frames) ids.push_back(f.id);
    // Items first, then track and disc, the other carried frames, pictures last.
    EXPECT_EQ(ids, (std::vector<std::string>{"TXXX", "POPM", "TBPM", "TCON", "TRCK", "PRIV", "TXXX", "TXXX", "APIC"}));
    // The popularimeter read from the file goes back as it was.
    EXPECT_EQ(std::get<id3v2::RawContent>(back.frames[1].content).body, B(std::string("a@b\0\x33\0\0\0\0", 9)));
    EXPECT_TRUE(id3v2::render_tag(back));
}

TEST(GenericId3v2, EveryValueOfAnItemIsDecodedOnItsOwn) {
    // UTF-16 values each open with their own byte-order mark; the item holds
    // the values alone, without marks or the terminators after them.
    const std::string le = "\xFF\xFE", be = "\xFE\xFF", z = std::string(2, '\0');
    const std::string one_two_le = le + std::string("o\0n\0e\0", 6) + z + le + std::string("t\0w\0o\0", 6) + z;
    const std::string one_two_be = be + std::string("\0o\0n\0e", 6) + z + be + std::string("\0t\0w\0o", 6);
    struct Case {
        const char* name;
        id3v2::Frame frame;
        GenericItem item;
    };
    const std::vector<Case> cases = {
        {"UTF-16 text",
         as_read("TPE1", "\x01" + one_two_le),
         {NamedKey::artist, TextValue{std::string("one\0two", 7)}}},
        {"UTF-16 text, big-endian marks",
         as_read("TPE1", "\x01" + one_two_be),
         {NamedKey::artist, TextValue{std::string("one\0two", 7)}}},
        {"UTF-16 user text",
         as_read("TXXX", "\x01" + le + std::string("M\0o\0o\0d\0s\0", 10) + z + one_two_le),
         {std::string("Moods"), TextValue{std::string("one\0two", 7)}}},
        {"Latin-1 text, padded",
         as_read("TALB", std::string("\0a\0b\0\0", 6)),
         {NamedKey::album, TextValue{std::string("a\0b", 3)}}},
        {"UTF-8 user text",
         as_read("TXXX", std::string("\x03Moods\0x\0y\0", 10)),
         {std::string("Moods"), TextValue{std::string("x\0y", 3)}}},
    };
    for (const auto& c : cases) {
        id3v2::Tag t;
        t.frames = {c.frame};
        GenericTag g = id3v2_to_generic(t);
        ASSERT_EQ(g.items().size(), 1u) << c.name;
        EXPECT_EQ(g.items()[0], c.item) << c.name;
    }
}

TEST(GenericId3v2, ARatingAsTextCannotBeStored) {
    GenericTag g = id3v2_to_generic(id3v2::Tag{});
    EXPECT_TRUE(g.add_text(NamedKey::rating, "204"));
    EXPECT_FALSE(g.add_text(NamedKey::bpm, "120"));  // no field for the text BPM key in ID3v2
    EXPECT_EQ(id3v2::render_tag(generic_to_id3v2(g)).error().message,
              "ID3v2: Attempted to write an invalid frame. ID: \"POPM\", Value: \"Text\"");
}

}  // namespace
}  // namespace tw
