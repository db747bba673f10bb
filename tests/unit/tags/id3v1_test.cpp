#include "tags/id3v1.h"

#include <gtest/gtest.h>

#include <string_view>

#include "support/error_texts.h"
#include "support/id3v1_bytes.h"

namespace tw {
namespace {

using namespace std::string_view_literals;
using namespace tw::testing;

void put(Bytes& r, std::size_t at, std::string_view text) {
    for (char c : text) r.at(at++) = static_cast<std::uint8_t>(c);
}

constexpr std::size_t kTitle = 3, kArtist = 33, kAlbum = 63, kYear = 93, kComment = 97;

TEST(Id3v1Parse, ReadsFields) {
    struct Case {
        const char* name;
        Bytes bytes;
        Id3v1Tag want;
    };
    const std::string thirty(30, 'c');
    const Case cases[] = {
        {"zero padded v1.1",
         id3v1_record({{kTitle, "Title"},
                       {kArtist, "Artist"},
                       {kAlbum, "Album"},
                       {kYear, "1999"},
                       {kComment, "Note"},
                       {kComment + 29, "\x07"}},
                      17),
         {"Title", "Artist", "Album", "1999", "Note", 7, 17}},
        {"space padded, bytes after the zero ignored",
         id3v1_record({{kTitle, "Title     \0junk"sv}, {kArtist, "A  \0B"sv}, {kYear, "12  "}}),
         {"Title", "A", "", "12", "", std::nullopt, 255}},
        {"Latin-1 decoded to UTF-8",
         id3v1_record({{kTitle, "Caf\xE9 \x80\xFF"}}),
         {"Caf\xC3\xA9 \xC2\x80\xC3\xBF", "", "", "", "", std::nullopt, 255}},
        {"30-character comment, no track",
         id3v1_record({{kComment, thirty}}),
         {"", "", "", "", thirty, std::nullopt, 255}},
        {"byte 29 set but byte 28 too: not a track",
         id3v1_record({{kComment, "abc"}, {kComment + 28, "xy"}}),
         {"", "", "", "", "abc", std::nullopt, 255}},
        {"full-width fields, no terminator",
         id3v1_record({{kTitle, thirty}, {kAlbum, thirty}, {kYear, "2024"}}),
         {thirty, "", thirty, "2024", "", std::nullopt, 255}},
    };
    for (const auto& c : cases) {
        auto tag = parse_id3v1(c.bytes);
        ASSERT_TRUE(tag) << c.name;
        EXPECT_EQ(*tag, c.want) << c.name;
    }
}

TEST(Id3v1Parse, RefusesWhatIsNotARecord) {
    Bytes good = id3v1_record({{kTitle, "x"}});
    Bytes longer = good;
    longer.push_back(0);
    Bytes lower = good;
    lower[0] = 't';
    const Bytes cases[] = {Bytes{}, to_bytes("TAG"), Bytes(good.begin(), good.end() - 1),
                           longer,  lower,           Bytes(kId3v1Size, 0)};
    for (const auto& bytes : cases) {
        auto tag = parse_id3v1(bytes);
        ASSERT_FALSE(tag) << bytes.size();
        EXPECT_EQ(tag.error().message, kNotATagText);
    }
}

TEST(Id3v1Render, FromScratchLaysOutFields) {
    Id3v1Tag tag{"Caf\xC3\xA9 \xE2\x82\xAC", std::string(40, 'a'), "Album", "19999", std::string(30, 'n'), 5, 17};
    Bytes want = id3v1_record({{kTitle, "Caf\xE9 ?"},
                               {kArtist, std::string(30, 'a')},
                               {kAlbum, "Album"},
                               {kYear, "1999"},
                               {kComment, std::string(28, 'n')},
                               {kComment + 29, "\x05"}},
                              17);
    EXPECT_EQ(render_id3v1(tag, std::nullopt), want);

    // Without a track the comment has all 30 bytes.
    tag.track.reset();
    Bytes no_track = render_id3v1(tag, std::nullopt);
    EXPECT_EQ(to_string(ByteView(no_track).subspan(kComment, 30)), std::string(30, 'n'));
}

TEST(Id3v1Render, MalformedUtf8BecomesQuestionMarks) {
    struct Case {
        std::string_view utf8;
        std::string_view latin1;
    };
    const Case cases[] = {
        {"\xC3", "?"},                // truncated sequence
        {"\xC3(", "?("},              // bad continuation
        {"\xC1\xBF", "?"},            // overlong form
        {"\x80z", "?z"},              // stray continuation
        {"\xF0\x9F\x8E\xB5!", "?!"},  // outside Latin-1
        {"\xC2\xA0\xC3\xBF", "\xA0\xFF"},
    };
    for (const auto& c : cases) {
        Bytes out = render_id3v1(Id3v1Tag{.title = std::string(c.utf8)}, std::nullopt);
        EXPECT_EQ(to_string(ByteView(out).subspan(kTitle, c.latin1.size() + 1)), std::string(c.latin1) + '\0')
            << c.utf8;
    }
}

TEST(Id3v1Render, RoundTripsThroughParse) {
    const Id3v1Tag tags[] = {
        {"T", "A", "B", "2001", "C", 1, 0},
        {"Gr\xC3\xBC\xC3\x9F"
         "e",
         "", "", "", std::string(30, 'x'), std::nullopt, 191},
        {"", "", "", "", "", 255, 255},
    };
    for (const auto& tag : tags) {
        auto back = parse_id3v1(render_id3v1(tag, std::nullopt));
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, tag);
    }
}

// Space padding, bytes after the terminator and a comment field with junk
// behind it: an editor must not disturb any of that in fields it leaves alone.
Bytes odd_record() {
    return id3v1_record({{kTitle, "Old title   \0\x01\x02"sv},
                         {kArtist, "Artist                        "},
                         {kAlbum, "Alb\0\xFFum"sv},
                         {kYear, "99  "},
                         {kComment, "Hi   \0rest of old text\0"sv},
                         {kComment + 29, "\x09"}},
                        4);
}

TEST(Id3v1Render, UnchangedFieldsKeepTheirBytes) {
    const Bytes original = odd_record();
    const Id3v1Tag before = *parse_id3v1(original);
    EXPECT_EQ(render_id3v1(before, original), original);

    Id3v1Tag edited = before;
    edited.title = "New";
    edited.genre = 8;
    Bytes want = original;
    put(want, kTitle, std::string(30, '\0'));
    put(want, kTitle, "New");
    want[127] = 8;
    EXPECT_EQ(render_id3v1(edited, original), want);
}

TEST(Id3v1Render, TrackEditsAroundAnUnchangedComment) {
    const Bytes original = odd_record();
    const Id3v1Tag before = *parse_id3v1(original);

    // A new track number touches only byte 29 of the comment field.
    Id3v1Tag retracked = before;
    retracked.track = 10;
    Bytes want = original;
    want[kComment + 29] = 10;
    EXPECT_EQ(render_id3v1(retracked, original), want);

    // Dropping the track clears it; byte 28 is already the comment's end.
    Id3v1Tag untracked = before;
    untracked.track.reset();
    want[kComment + 29] = 0;
    Bytes out = render_id3v1(untracked, original);
    EXPECT_EQ(out, want);
    EXPECT_EQ(*parse_id3v1(out), untracked);

    // Track 0 cannot be stored: same as none.
    untracked.track = 0;
    EXPECT_EQ(render_id3v1(untracked, original), want);
}

TEST(Id3v1Render, TrackShortensTheComment) {
    const std::string long_comment(30, 'z');
    const Bytes original = id3v1_record({{kComment, long_comment}});
    Id3v1Tag tag = *parse_id3v1(original);
    tag.track = 3;
    const Bytes with_track = render_id3v1(tag, original);
    auto back = parse_id3v1(with_track);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->comment, std::string(28, 'z'));
    EXPECT_EQ(back->track, 3);

    // Dropping the track frees the last two bytes for a new long comment.
    tag.track.reset();
    tag.comment = std::string(29, 'y') + 'w';
    back = parse_id3v1(render_id3v1(tag, with_track));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, tag);
}

TEST(Id3v1Render, UnreadableOriginalIsIgnored) {
    Bytes garbage(kId3v1Size, 0xEE);
    Id3v1Tag tag{.title = "T"};
    EXPECT_EQ(render_id3v1(tag, garbage), render_id3v1(tag, std::nullopt));
    Bytes short_original = id3v1_record({{kTitle, "T"}});
    short_original.pop_back();
    EXPECT_EQ(render_id3v1(tag, short_original), render_id3v1(tag, std::nullopt));
}

TEST(Id3v1, IsEmpty) {
    EXPECT_TRUE(is_empty(Id3v1Tag{}));
    EXPECT_TRUE(is_empty(Id3v1Tag{.track = 0}));
    EXPECT_FALSE(is_empty(Id3v1Tag{.year = "1"}));
    EXPECT_FALSE(is_empty(Id3v1Tag{.comment = "c"}));
    EXPECT_FALSE(is_empty(Id3v1Tag{.track = 1}));
    EXPECT_FALSE(is_empty(Id3v1Tag{.genre = 0}));
}

}  // namespace
}  // namespace tw
