// ID3v2: reading every version into ID3v2.4 frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <tuple>

#include "core/byte_reader.h"
#include "core/byte_writer.h"
#include "core/messages.h"
#include "support/id3v2_bytes.h"
#include "tags/id3v2/reader.h"
#include "tags/id3v2/text_encoding.h"
#include "tags/id3v2/typed_body.h"
#include "tags/id3v2/writer.h"

namespace tw::id3v2 {
namespace {

using namespace tw::testing;

// The body a frame is written with: as read, for a frame read and not edited.
Bytes body_of(const Frame& f) { return *render_frame_body(f); }

std::vector<std::string> ids(const Tag& t) {
    std::vector<std::string> out;
    for (const auto& f : t.frames) out.push_back(f.id);
    return out;
}

TEST(Id3v2Read, UpgradesEveryVersionToId3v24Frames) {
    struct Case {
        const char* name;
        Bytes bytes;
        std::vector<std::string> ids;
    };
    const Bytes pic = Bytes{0} + B("PNG") + Bytes{3} + B("d") + Bytes{0} + B("IMG");
    const std::vector<Case> cases = {
        {"2.2",
         id3v2_tag(2, 0,
                   frame22("TT2", text_body("t")) + frame22("TCO", text_body("Rock")) + frame22("PIC", pic) +
                       frame22("XYZ", text_body("no counterpart")) + Bytes(8, 0)),
         {"TIT2", "TCON", "APIC"}},
        {"2.3",
         id3v2_tag(3, 0,
                   frame23("TYER", text_body("2001")) + frame23("TORY", text_body("1999")) +
                       frame23("TDAT", text_body("0101"))),
         {"TDRC", "TDOR"}},
        {"2.4",
         id3v2_tag(4, 0,
                   frame24("TIT2", text_body("t")) + frame24("PRIV", B(std::string_view("o\0x", 3))) + Bytes(20, 0)),
         {"TIT2", "PRIV"}},
    };
    for (const auto& c : cases) {
        auto read = parse_tag(c.bytes);
        ASSERT_TRUE(read) << c.name << ": " << read.error().render();
        EXPECT_EQ(ids(read->tag), c.ids) << c.name;
    }
    // A 2.2 picture names its format with three letters; 2.4 with a MIME type.
    auto v22 = parse_tag(cases[0].bytes);
    ASSERT_EQ(v22->tag.frames.size(), 3u);
    EXPECT_EQ(body_of(v22->tag.frames[2]), (Bytes{0} + B("image/png") + Bytes{0, 3} + B("d") + Bytes{0} + B("IMG")));
}

TEST(Id3v2Read, RemovesUnsynchronisationAndDataLengthIndicators) {
    const Bytes plain = B("x\xFF\xE0y");
    const Bytes stored = B(std::string_view("x\xFF\x00\xE0y", 5));
    // 2.3: the whole tag is unsynchronised after the frames were laid out.
    Bytes v23_body = frame23("PRIV", plain);
    Bytes v23_stored;
    for (std::size_t i = 0; i < v23_body.size(); ++i) {
        v23_stored.push_back(v23_body[i]);
        if (v23_body[i] == 0xFF && (i + 1 == v23_body.size() || v23_body[i + 1] >= 0xE0)) v23_stored.push_back(0);
    }
    auto v23 = parse_tag(id3v2_tag(3, 0x80, v23_stored));
    ASSERT_TRUE(v23);
    ASSERT_EQ(v23->tag.frames.size(), 1u);
    EXPECT_EQ(body_of(v23->tag.frames[0]), plain);
    // 2.4: per frame; the flag is cleared because the body is now plain.
    auto v24 = parse_tag(id3v2_tag(4, 0, frame24("PRIV", stored, frame_flag::unsynchronisation)));
    ASSERT_TRUE(v24);
    ASSERT_EQ(v24->tag.frames.size(), 1u);
    EXPECT_EQ(body_of(v24->tag.frames[0]), plain);
    EXPECT_EQ(v24->tag.frames[0].flags, 0);
    // A bare data length indicator goes; status flags stay.
    auto dli = parse_tag(id3v2_tag(
        4, 0,
        frame24("TIT2", synchsafe(2) + text_body("a"), frame_flag::data_length_indicator | frame_flag::read_only)));
    ASSERT_TRUE(dli);
    ASSERT_EQ(dli->tag.frames.size(), 1u);
    EXPECT_EQ(body_of(dli->tag.frames[0]), text_body("a"));
    EXPECT_EQ(dli->tag.frames[0].flags, frame_flag::read_only);
}

TEST(Id3v2Read, ConvertsId3v23FrameFlags) {
    // Compressed and grouped in 2.3: decompressed size, then group byte. In
    // 2.4 the group byte comes first and the size becomes a synchsafe data
    // length indicator.
    Bytes body = be32(300) + Bytes{7} + B("zz");
    auto read = parse_tag(id3v2_tag(3, 0, frame23("TIT2", body, 0x8000 | 0x0080 | 0x0020)));
    ASSERT_TRUE(read);
    ASSERT_EQ(read->tag.frames.size(), 1u);
    const Frame& f = read->tag.frames[0];
    EXPECT_EQ(f.flags, frame_flag::tag_alter_preservation | frame_flag::grouping | frame_flag::compression |
                           frame_flag::data_length_indicator);
    EXPECT_EQ(body_of(f), Bytes{7} + synchsafe(300) + B("zz"));
}

TEST(Id3v2Read, SkipsExtendedHeaders) {
    auto v23 = parse_tag(id3v2_tag(3, 0x40, be32(6) + Bytes(6, 0) + frame23("TIT2", text_body("a"))));
    ASSERT_TRUE(v23);
    EXPECT_EQ(ids(v23->tag), std::vector<std::string>{"TIT2"});
    auto v24 = parse_tag(id3v2_tag(4, 0x40, synchsafe(6) + Bytes{1, 0} + frame24("TIT2", text_body("a"))));
    ASSERT_TRUE(v24);
    EXPECT_EQ(ids(v24->tag), std::vector<std::string>{"TIT2"});
    EXPECT_FALSE(parse_tag(id3v2_tag(4, 0x40, synchsafe(2) + Bytes{1, 0})));  // smaller than itself
}

TEST(Id3v2Read, JoinsTheOldDateFramesIntoOneTimestamp) {
    const Bytes latin1_2010 = Bytes{0} + B("2010");
    const Bytes utf16_2010 = Bytes{1, 0xFF, 0xFE, '2', 0, '0', 0, '1', 0, '0', 0};
    struct Case {
        const char* name;
        Bytes bytes;
        Bytes tdrc;  // the body of the TDRC frame, empty for none
        std::vector<std::string> ids;
    };
    const std::vector<Case> cases = {
        {"2.2 year and day",
         id3v2_tag(2, 0,
                   frame22("TT2", text_body("t")) + frame22("TYE", latin1_2010) + frame22("TDA", text_body("0304"))),
         Bytes{0} + B("2010-04-03"),
         {"TIT2", "TDRC"}},
        {"2.2 year, day, time",
         id3v2_tag(
             2, 0,
             frame22("TIM", text_body("1545")) + frame22("TDA", text_body("0304")) + frame22("TYE", text_body("2010"))),
         Bytes{0} + B("2010-04-03T15:45"),
         {"TDRC"}},
        {"2.3 UTF-16 year, day, time",
         id3v2_tag(
             3, 0,
             frame23("TYER", utf16_2010) + frame23("TDAT", text_body("3112")) + frame23("TIME", text_body("0000"))),
         Bytes{0} + B("2010-12-31T00:00"),
         {"TDRC"}},
        // Without a day a time cannot be placed: the year frame keeps its body.
        {"2.3 year and time",
         id3v2_tag(3, 0, frame23("TYER", utf16_2010) + frame23("TIME", text_body("1545"))),
         utf16_2010,
         {"TDRC", "TIME"}},
        {"2.3 invalid day",
         id3v2_tag(3, 0,
                   frame23("TYER", text_body("2010")) + frame23("TDAT", text_body("0013")) +
                       frame23("TIME", text_body("1545"))),
         text_body("2010"),
         {"TDRC", "TDAT", "TIME"}},
        {"2.3 invalid time",
         id3v2_tag(3, 0,
                   frame23("TYER", text_body("2010")) + frame23("TDAT", text_body("0304")) +
                       frame23("TIME", text_body("2460"))),
         Bytes{0} + B("2010-04-03"),
         {"TDRC", "TIME"}},
        // A year frame that holds no year is no date: it stays as read, under its own name.
        {"2.3 invalid year",
         id3v2_tag(3, 0, frame23("TYER", text_body("ca. 1970")) + frame23("TDAT", text_body("0304"))),
         {},
         {"TYER", "TDAT"}},
        {"2.3 empty year",
         id3v2_tag(3, 0, frame23("TIT2", text_body("t")) + frame23("TYER", Bytes{0})),
         {},
         {"TIT2", "TYER"}},
        {"2.3 year without a body",
         id3v2_tag(3, 0, frame23("TYER", {}) + frame23("TDAT", text_body("0304"))),
         {},
         {"TYER", "TDAT"}},
        {"2.3 empty UTF-16 year", id3v2_tag(3, 0, frame23("TYER", Bytes{1, 0xFF, 0xFE, 0, 0})), {}, {"TYER"}},
        {"2.2 invalid year",
         id3v2_tag(2, 0, frame22("TYE", text_body("197x")) + frame22("TRD", text_body("1970-01-01"))),
         {},
         {"TYER", "TRDA"}},
        // Recording dates: a timestamp that agrees adds what it knows more; free text stays.
        {"2.3 longer recording date",
         id3v2_tag(3, 0,
                   frame23("TYER", text_body("2010")) + frame23("TDAT", text_body("0304")) +
                       frame23("TRDA", text_body("2010-04-03T15:45:30"))),
         Bytes{0} + B("2010-04-03T15:45:30"),
         {"TDRC"}},
        {"2.3 shorter recording date",
         id3v2_tag(3, 0,
                   frame23("TRDA", text_body("2010")) + frame23("TYER", text_body("2010")) +
                       frame23("TDAT", text_body("0304"))),
         Bytes{0} + B("2010-04-03"),
         {"TDRC"}},
        {"2.3 other recording date",
         id3v2_tag(3, 0, frame23("TYER", text_body("2010")) + frame23("TRDA", text_body("1999-01-01"))),
         text_body("2010"),
         {"TDRC", "TRDA"}},
        {"2.3 free-text recording dates",
         id3v2_tag(3, 0, frame23("TYER", text_body("2010")) + frame23("TRDA", text_body("4th-7th June"))),
         text_body("2010"),
         {"TDRC", "TRDA"}},
        {"2.3 recording date alone",
         id3v2_tag(3, 0, frame23("TIT2", text_body("t")) + frame23("TRDA", text_body("1999-12"))),
         Bytes{0} + B("1999-12"),
         {"TIT2", "TDRC"}},
        // A tag that already has the timestamp frame keeps it and the old frames as they are.
        {"2.3 with TDRC",
         id3v2_tag(3, 0,
                   frame23("TDRC", text_body("2011")) + frame23("TYER", text_body("2010")) +
                       frame23("TDAT", text_body("0304"))),
         text_body("2011"),
         {"TDRC", "TYER", "TDAT"}},
        // ID3v2.4 tags are not touched.
        {"2.4 with TYER",
         id3v2_tag(4, 0, frame24("TYER", text_body("2010")) + frame24("TDAT", text_body("0304"))),
         {},
         {"TYER", "TDAT"}},
    };
    for (const auto& c : cases) {
        auto read = parse_tag(c.bytes);
        ASSERT_TRUE(read) << c.name;
        EXPECT_EQ(ids(read->tag), c.ids) << c.name;
        auto tdrc = std::find_if(read->tag.frames.begin(), read->tag.frames.end(),
                                 [](const Frame& f) { return f.id == "TDRC"; });
        EXPECT_EQ(tdrc == read->tag.frames.end() ? Bytes{} : body_of(*tdrc), c.tdrc) << c.name;
    }
    // A year frame left as it was keeps its body byte for byte.
    const Bytes stored = frame23("TYER", text_body("ca. 1970"));
    auto kept = parse_tag(id3v2_tag(3, 0, stored));
    ASSERT_TRUE(kept);
    ASSERT_EQ(kept->tag.frames.size(), 1u);
    EXPECT_EQ(kept->tag.frames[0].id, "TYER");
    EXPECT_EQ(body_of(kept->tag.frames[0]), text_body("ca. 1970"));
}

TEST(Id3v2Read, ZerosAfterTheLastValueOfAnOldTagLeaveOneTerminator) {
    // ID3v2.2 and 2.3 readers drop zeros after a value; ID3v2.4 readers take
    // each terminator as the end of one more value.
    const Bytes bom = Bytes{0xFF, 0xFE};
    const Bytes u16_1 = bom + Bytes{'1', 0};
    const Bytes z2 = Bytes{0, 0};
    struct Case {
        const char* name;
        std::string id;
        Bytes stored;
        Bytes read;
    };
    const std::vector<Case> cases = {
        {"Latin-1 text, padded", "TIT3", Bytes{0} + B("sub") + Bytes(3, 0), Bytes{0} + B("sub") + Bytes{0}},
        {"Latin-1 text, one terminator", "TIT3", Bytes{0} + B("sub") + Bytes{0}, Bytes{0} + B("sub") + Bytes{0}},
        {"Latin-1 text, no terminator", "TIT3", Bytes{0} + B("sub"), Bytes{0} + B("sub")},
        {"empty value, padded", "TIT3", Bytes{0, 0, 0}, Bytes{0, 0}},
        {"UTF-16 text, padded", "TPE3", Bytes{1} + u16_1 + z2 + z2, Bytes{1} + u16_1 + z2},
        // A character whose second byte is zero is not a terminator.
        {"UTF-16 text ending in a zero byte", "TPE3", Bytes{1} + bom + Bytes{0, 1} + z2 + z2,
         Bytes{1} + bom + Bytes{0, 1} + z2},
        {"UTF-16, a stray zero byte", "TPE3", Bytes{1} + u16_1 + z2 + Bytes{0}, Bytes{1} + u16_1 + z2},
        {"COMM, padded", "COMM", Bytes{0} + B("eng") + Bytes{0} + B("1") + Bytes{0, 0},
         Bytes{0} + B("eng") + Bytes{0} + B("1") + Bytes{0}},
        // The description's terminator is not the value's padding.
        {"COMM without a value", "COMM", Bytes{0} + B("eng") + B("d") + Bytes{0},
         Bytes{0} + B("eng") + B("d") + Bytes{0}},
        {"COMM, UTF-16, padded", "COMM", Bytes{1} + B("eng") + bom + z2 + u16_1 + z2 + z2,
         Bytes{1} + B("eng") + bom + z2 + u16_1 + z2},
        {"USLT, padded", "USLT", Bytes{0} + B("eng") + Bytes{0} + B("lyr") + Bytes{0, 0},
         Bytes{0} + B("eng") + Bytes{0} + B("lyr") + Bytes{0}},
        {"TXXX, padded", "TXXX", Bytes{0} + B("ABCD") + Bytes{0} + B("v") + Bytes(4, 0),
         Bytes{0} + B("ABCD") + Bytes{0} + B("v") + Bytes{0}},
        {"TXXX, UTF-16, padded", "TXXX", Bytes{1} + bom + z2 + u16_1 + z2 + z2, Bytes{1} + bom + z2 + u16_1 + z2},
        // Binary frames end in data, which may well be zeros.
        {"PRIV", "PRIV", B("owner") + Bytes{0, 1, 0, 0}, B("owner") + Bytes{0, 1, 0, 0}},
        {"UFID", "UFID", B("owner") + Bytes{0} + B("id") + Bytes{0, 0}, B("owner") + Bytes{0} + B("id") + Bytes{0, 0}},
    };
    for (const auto& c : cases) {
        for (std::uint8_t major : {std::uint8_t{2}, std::uint8_t{3}, std::uint8_t{4}}) {
            Bytes frame;
            if (major == 2) {
                const std::string old_id = c.id == "TIT3"   ? "TT3"
                                           : c.id == "TPE3" ? "TP3"
                                           : c.id == "COMM" ? "COM"
                                           : c.id == "USLT" ? "ULT"
                                           : c.id == "TXXX" ? "TXX"
                                           : c.id == "UFID" ? "UFI"
                                                            : "";
                if (old_id.empty()) continue;  // ID3v2.2 has no private frame
                frame = frame22(old_id, c.stored);
            } else {
                frame = major == 3 ? frame23(c.id, c.stored) : frame24(c.id, c.stored);
            }
            auto read = parse_tag(id3v2_tag(major, 0, frame + Bytes(16, 0)));
            ASSERT_TRUE(read) << c.name;
            ASSERT_EQ(read->tag.frames.size(), 1u) << c.name;
            // An ID3v2.4 tag reads the same in its own version: its frames stay as stored.
            EXPECT_EQ(body_of(read->tag.frames[0]), major == 4 ? c.stored : c.read) << c.name << ", 2." << int(major);
        }
    }
    // A compressed frame's body cannot be looked into.
    const Bytes packed = be32(4) + B("x") + Bytes(3, 0);
    auto read = parse_tag(id3v2_tag(3, 0, frame23("TIT3", packed, 0x0080)));
    ASSERT_TRUE(read);
    EXPECT_EQ(body_of(read->tag.frames[0]), synchsafe(4) + B("x") + Bytes(3, 0));
}

TEST(Id3v2Read, AnExtendedHeaderFlagWithoutTheHeaderIsIgnoredWhenFramesFollow) {
    for (std::uint8_t major : {std::uint8_t{3}, std::uint8_t{4}}) {
        const Bytes frames = major == 3 ? frame23("TIT2", text_body("a")) + frame23("TALB", text_body("b"))
                                        : frame24("TIT2", text_body("a")) + frame24("TALB", text_body("b"));
        auto read = parse_tag(id3v2_tag(major, tag_flag::extended_header, frames + Bytes(16, 0)));
        ASSERT_TRUE(read) << int(major) << ": " << read.error().render();
        EXPECT_EQ(ids(read->tag), (std::vector<std::string>{"TIT2", "TALB"}));
        EXPECT_EQ(read->header.flags, tag_flag::extended_header);  // as read
        // Written back without the flag.
        EXPECT_EQ((*render_tag(read->tag, 0))[5], 0);
    }
    // Neither a valid extended header nor a frame: still refused.
    EXPECT_EQ(
        parse_tag(id3v2_tag(4, tag_flag::extended_header, synchsafe(100) + Bytes{1, 0} + B("TIT2"))).error().message,
        kInvalidSize);
}

// Text-bearing frames are read once into the contents the writer renders,
// and written back with the very bytes read (here UTF-16 with big-endian
// marks and closing terminators, which this program never writes itself).
TEST(Id3v2Read, TypesTextFramesAndWritesThemBackAsRead) {
    const Bytes be_mark{0xFE, 0xFF}, z{0, 0};
    const Bytes user = Bytes{1} + be_mark + Bytes{0, 'B', 0, 'P', 0, 'M'} + z + be_mark + Bytes{0, '9', 0, '8'} + z;
    const Bytes title = Bytes{0} + B("caf\xE9") + Bytes{0, 0};
    const Bytes url = Bytes{0} + B("home") + Bytes{0} + B("http://x/");
    const Bytes frames = frame23("TXXX", user) + frame23("TIT2", title) + frame23("WXXX", url);
    auto read = parse_tag(id3v2_tag(3, 0, frames));
    ASSERT_TRUE(read);
    ASSERT_EQ(read->tag.frames.size(), 3u);
    const auto& [txxx, tit2, wxxx] = std::tie(read->tag.frames[0], read->tag.frames[1], read->tag.frames[2]);
    EXPECT_EQ(std::get<UserTextContent>(txxx.content).description, "BPM");
    EXPECT_EQ(user_frame_value(txxx), "98");
    EXPECT_EQ(std::get<TextContent>(tit2.content).text, "caf\xC3\xA9");
    EXPECT_EQ(std::get<UserUrlContent>(wxxx.content).url, "http://x/");
    // TIT2 lost its padding terminator on reading (ID3v2.3 tidying); the others are kept whole.
    EXPECT_EQ(body_of(txxx), user);
    EXPECT_EQ(body_of(tit2), Bytes{0} + B("caf\xE9") + Bytes{0});
    EXPECT_EQ(body_of(wxxx), url);
}

// One rule for every version (flags are upgraded to ID3v2.4's first): a body
// behind a group byte, compression or encryption, or with a data length
// indicator left because it is too short to hold one, is not read; the frame
// stays raw and is no user text of any description.
TEST(Id3v2Read, OnlyPlainBodiesAreRead) {
    struct Case {
        const char* name;
        Bytes tag;
    };
    const std::vector<Case> cases = {
        {"2.4 grouped", id3v2_tag(4, 0, frame24("TXXX", Bytes{7} + user_text_body("AB", "x"), frame_flag::grouping))},
        {"2.4 encrypted",
         id3v2_tag(4, 0, frame24("TXXX", Bytes{1} + user_text_body("AB", "x"), frame_flag::encryption))},
        {"2.4 length indicator too short", id3v2_tag(4, 0,
                                                     frame24("TXXX",
                                                             B("\x03"
                                                               "AB"),
                                                             frame_flag::data_length_indicator))},
        {"2.3 compressed", id3v2_tag(3, 0, frame23("TXXX", be32(9) + user_text_body("AB", "x"), 0x0080))},
        {"2.3 grouped", id3v2_tag(3, 0, frame23("TXXX", Bytes{7} + user_text_body("AB", "x"), 0x0020))},
    };
    for (const Case& c : cases) {
        auto read = parse_tag(c.tag);
        ASSERT_TRUE(read) << c.name;
        ASSERT_EQ(read->tag.frames.size(), 1u) << c.name;
        const Frame& f = read->tag.frames[0];
        EXPECT_TRUE(std::holds_alternative<RawContent>(f.content)) << c.name;
        EXPECT_EQ(user_frame_description(f), std::nullopt) << c.name;
    }
}

TEST(Id3v2Read, LaterUserTextReplacesEarlierOfTheSameDescription) {
    auto read = parse_tag(id3v2_tag(4, 0,
                                    frame24("TXXX", user_text_body("RATING", "51")) + frame24("TIT2", text_body("t")) +
                                        frame24("TXXX", user_text_body("rating", "x")) +
                                        frame24("TXXX", user_text_body("RATING", "204"))));
    ASSERT_TRUE(read);
    ASSERT_EQ(ids(read->tag), (std::vector<std::string>{"TIT2", "TXXX", "TXXX"}));
    EXPECT_EQ(user_frame_description(read->tag.frames[1]), "rating");
    EXPECT_EQ(body_of(read->tag.frames[2]), user_text_body("RATING", "204"));
}

TEST(Id3v2Read, StopsLenientlyAtDamageButKeepsWhatCameBefore) {
    const Bytes good = frame24("TIT2", text_body("a"));
    struct Case {
        const char* name;
        Bytes body;
    };
    const std::vector<Case> cases = {
        {"frame past the end", good + B("TALB") + synchsafe(500) + Bytes{0, 0} + text_body("b")},
        {"invalid identifier", good + B("ta!b") + synchsafe(2) + Bytes{0, 0} + text_body("b")},
        {"padding", good + Bytes(30, 0)},
        {"header cut short", good + B("TAL")},
    };
    for (const auto& c : cases) {
        auto read = parse_tag(id3v2_tag(4, 0, c.body));
        ASSERT_TRUE(read) << c.name;
        EXPECT_EQ(ids(read->tag), std::vector<std::string>{"TIT2"}) << c.name;
    }
}

TEST(Id3v2Read, AcceptsPlainFrameSizesInId3v24WhenThatIsWhatFits) {
    const Bytes long_text = text_body(std::string(200, 'a'));  // 201 bytes: plain 0xC9 reads as synchsafe 0x149
    Bytes frame = B("TIT2") + be32(static_cast<std::uint32_t>(long_text.size())) + Bytes{0, 0} + long_text;
    auto read = parse_tag(id3v2_tag(4, 0, frame + frame24("TALB", text_body("b"))));
    ASSERT_TRUE(read);
    EXPECT_EQ(ids(read->tag), (std::vector<std::string>{"TIT2", "TALB"}));
}

TEST(Id3v2Read, RefusesHeadersItCannotReplaceSafely) {
    EXPECT_EQ(parse_tag(B("ID3") + Bytes({5, 0, 0, 0, 0, 0, 0})).error().message,
              "ID3v2: Found an unsupported version (v2.5)");
    EXPECT_EQ(parse_tag(B("ID3") + Bytes({4, 0, 0, 0, 0, 0x80, 0})).error().message,
              "ID3v2: The tag size is not a synchsafe integer");
    EXPECT_EQ(parse_tag(id3v2_header(4, 0, 100) + Bytes(10, 0)).error().message, kInvalidSize);
}

}  // namespace
}  // namespace tw::id3v2
