// The front of the tag writer: the number rule, the result line, the error
// line, argument order, --help and --version, extensions and the keyword list.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "arguments.h"
#include "commands/commands.h"
#include "commands/keyword_list.h"
#include "edit/road_table.h"
#include "paths.h"
#include "usage.h"
#include "write_result.h"

namespace tw {
namespace {

struct DecimalCase {
    std::string text;
    unsigned bits;
    std::optional<std::uint64_t> value;
    std::string cause;
};

TEST(UnsignedDecimal, FollowsTheSharedRule) {
    const std::vector<DecimalCase> cases = {
        {"120", 32, 120, ""},
        {"+120", 32, 120, ""},
        {"0120", 32, 120, ""},
        {"4294967295", 32, 4294967295u, ""},
        {"4294967296", 32, std::nullopt, "number too large to fit in target type"},
        {"255", 8, 255, ""},
        {"256", 8, std::nullopt, "number too large to fit in target type"},
        {"", 32, std::nullopt, "cannot parse integer from empty string"},
        {"+", 32, std::nullopt, "invalid digit found in string"},
        {"-", 32, std::nullopt, "invalid digit found in string"},
        {"-0", 8, std::nullopt, "invalid digit found in string"},
        {" 120", 32, std::nullopt, "invalid digit found in string"},
        {"3 ", 8, std::nullopt, "invalid digit found in string"},
        {"3.0", 8, std::nullopt, "invalid digit found in string"},
        {"++1", 8, std::nullopt, "invalid digit found in string"},
        {"99999999999x", 32, std::nullopt, "invalid digit found in string"},
    };
    for (const auto& c : cases) {
        auto got = parse_unsigned_decimal(c.text, c.bits);
        if (c.value) {
            ASSERT_TRUE(got) << c.text;
            EXPECT_EQ(*got, *c.value) << c.text;
        } else {
            ASSERT_FALSE(got) << c.text;
            EXPECT_EQ(got.error().message, c.cause) << c.text;
        }
    }
}

TEST(ResultLine, HasEveryKeyInOrderAndEscapesExactly) {
    WriteResult r;
    r.path = std::string("/m/a\"b\\c\td\x01\x7f/\xC3\xA9\b\f\n\r.mp3");
    r.rating = 4;
    r.rating_raw = 204;
    r.is_vinyl_rip = true;
    EXPECT_EQ(render_json(r),
              "{\"path\":\"/m/a\\\"b\\\\c\\td\\u0001\x7f/\xC3\xA9\\b\\f\\n\\r.mp3\",\"rating\":4,\"rating_raw\":204,"
              "\"tags\":null,\"bpm\":null,\"genre\":null,\"is_vinyl_rip\":true}");

    WriteResult bpm;
    bpm.path = "/music/a.mp3";
    bpm.bpm = 4294967295u;
    bpm.tags = "a; b";
    EXPECT_EQ(render_json(bpm),
              "{\"path\":\"/music/a.mp3\",\"rating\":null,\"rating_raw\":null,\"tags\":\"a; b\",\"bpm\":4294967295,"
              "\"genre\":null,\"is_vinyl_rip\":false}");
}

TEST(ErrorLine, JoinsTheChainOutermostFirst) {
    Error lower = Error::from_errno(13);
    EXPECT_EQ(lower.message, "Permission denied (os error 13)");
    Error outer = Error::with_context("Unable to open /music/a.m4a for writing", lower);
    EXPECT_EQ(outer.render(), "Unable to open /music/a.m4a for writing: Permission denied (os error 13)");
    Error top = Error::with_context("Top", outer);
    EXPECT_EQ(top.render(), "Top: Unable to open /music/a.m4a for writing: Permission denied (os error 13)");
}

// Errors the front reports before any file is touched: the path does not exist.
TEST(Commands, CheckArgumentsInOrderBeforeOpeningTheTrack) {
    struct Case {
        std::vector<const char*> argv;
        std::string line;
    };
    const char* missing = "/nonexistent/dir/a.mp3";
    const std::vector<Case> cases = {
        {{"w"}, "A command is required"},
        {{"w", "set-bpm"}, "A track path is required"},
        {{"w", "bogus"}, "A track path is required"},
        {{"w", "bogus", missing}, "Unsupported command: bogus"},
        {{"w", "SET-BPM", missing}, "Unsupported command: SET-BPM"},
        {{"w", "set-bpm", missing, " 120"}, "BPM must be a number: invalid digit found in string"},
        {{"w", "set-bpm", missing, ""}, "BPM must be a number: cannot parse integer from empty string"},
        {{"w", "set-bpm", missing, "-5"}, "BPM must be a number: invalid digit found in string"},
        {{"w", "set-bpm", missing, "4294967296"}, "BPM must be a number: number too large to fit in target type"},
        {{"w", "set-bpm", missing, "0"}, "BPM must be greater than 0"},
        {{"w", "set-rating", missing}, "A rating between 0 and 5 is required"},
        {{"w", "set-rating", missing, "6"}, "Rating must be between 0 and 5"},
        {{"w", "set-rating", missing, "255"}, "Rating must be between 0 and 5"},
        {{"w", "set-rating", missing, "256"}, "Rating must be a number: number too large to fit in target type"},
        {{"w", "set-rating", missing, "-0"}, "Rating must be a number: invalid digit found in string"},
        {{"w", "\xff"}, "The command is not valid UTF-8"},
        {{"w", "set-bpm", "/x/\xC3.mp3"}, "The track path is not valid UTF-8"},
        {{"w", "set-genre", missing, "Rock\xC0"}, "The value is not valid UTF-8"},
        // Once the value passed, the missing file is what fails.
        {{"w", "set-bpm", missing, "120", "extra"}, "No such file or directory (os error 2)"},
        {{"w", "set-rating", missing, "3"}, std::string("Unable to open ") + missing + " for writing: No such file or directory (os error 2)"},
    };
    for (const auto& c : cases) {
        auto result = run_command(Arguments(c.argv));
        ASSERT_FALSE(result) << c.line;
        EXPECT_EQ(result.error().render(), c.line);
    }
}

// --help, -h and --version answer only when they are the whole command line;
// with anything after them, or spelt otherwise, the run is an ordinary command.
TEST(HelpAndVersion, OnlyAsTheOnlyArgument) {
    const auto help = help_or_version(std::vector<const char*>{"w", "--help"});
    ASSERT_TRUE(help);
    EXPECT_EQ(*help, usage_text());
    EXPECT_TRUE(help->starts_with("Usage:\n  corvid-tag-writer set-bpm track [bpm]\n"));
    EXPECT_TRUE(help->ends_with("\n"));
    EXPECT_EQ(help_or_version(std::vector<const char*>{"w", "-h"}), help);

    const auto version = help_or_version(std::vector<const char*>{"w", "--version"});
    ASSERT_TRUE(version);
    EXPECT_THAT(*version, testing::MatchesRegex("corvid-tag-writer [0-9]+\\.[0-9]+\\.[0-9]+\n"));

    const char* missing = "/nonexistent/dir/a.mp3";
    struct Case {
        std::vector<const char*> argv;
        std::string line;  // what the run reports instead
    };
    const std::vector<Case> cases = {
        {{"w"}, "A command is required"},
        {{"w", "--help", missing}, "Unsupported command: --help"},
        {{"w", "-h", missing, "x"}, "Unsupported command: -h"},
        {{"w", "--version", missing}, "Unsupported command: --version"},
        {{"w", "set-bpm", missing, "--help"}, "BPM must be a number: invalid digit found in string"},
        {{"w", "--HELP"}, "A track path is required"},
        {{"w", "help"}, "A track path is required"},
        {{"w", "-help"}, "A track path is required"},
        {{"w", "--help="}, "A track path is required"},
        {{"w", "-V"}, "A track path is required"},
        {{"w", ""}, "A track path is required"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(help_or_version(c.argv), std::nullopt) << c.line;
        auto result = run_command(Arguments(c.argv));
        ASSERT_FALSE(result) << c.line;
        EXPECT_EQ(result.error().render(), c.line);
    }
}

TEST(Paths, ExtensionsPickTheirRoadRow) {
    for (const char* p : {"Song.M4A", "/a/song.MP4", "x.Aac", "x.ALAC"})
        EXPECT_EQ(road_row_for_path(p).road, Road::mp4_items) << p;
    for (const char* p : {"x.m4b", "x.m4r", "x.3gp"}) {
        EXPECT_EQ(road_row_for_path(p).road, Road::generic) << p;
        EXPECT_EQ(road_row_for_path(p).container, Container::mp4) << p;
    }
    for (const char* p : {".m4a", "/dir/.m4a", "m4a", "/a.m4a/x", "x.xyz"}) {
        EXPECT_EQ(road_row_for_path(p).road, Road::generic) << p;
        EXPECT_EQ(road_row_for_path(p).container, std::nullopt) << p;
    }
    EXPECT_EQ(road_row_for_path("x.m4a.mp3").road, Road::mpeg_id3v2);
    EXPECT_EQ(road_row_for_path("Track.MP3").container, Container::mpeg);
    EXPECT_EQ(path_extension("/dir.x/file"), std::nullopt);
    EXPECT_EQ(path_extension(".mp3"), std::nullopt);
    EXPECT_EQ(path_extension("a.tar.MP3"), std::optional<std::string_view>("MP3"));
}

TEST(KeywordList, NormalisesAndFlagsVinylRips) {
    struct Case {
        std::optional<std::string> raw;
        std::optional<std::string> list;
        bool vinyl;
    };
    const std::vector<Case> cases = {
        {std::nullopt, std::nullopt, false},
        {"", std::nullopt, false},
        {"   ", std::nullopt, false},
        {",;/|", std::nullopt, false},
        {"  Jazz ,live/ / Vinyl|", "Jazz; live; Vinyl", true},
        {" Vinyl ,  Jazz", "Vinyl; Jazz", true},
        {"VINYL-RIP", "VINYL-RIP", true},
        {"Needle-Drop", "Needle-Drop", true},
        {"vinyl rip", "vinyl rip", false},
        {"vinyls", "vinyls", false},
        {"vinyl-rip/live", "vinyl-rip; live", true},
        {"a, a", "a; a", false},
        {"x\xC2\xA0", "x", false},                     // no-break space
        {"x\xE3\x80\x80,y", "x; y", false},            // ideographic space
        {"x\xE2\x80\x8B", "x\xE2\x80\x8B", false},     // zero-width space is not white space
        {"\xEF\xBB\xBFx", "\xEF\xBB\xBFx", false},     // nor is a byte order mark
        {"v\xC4\xB0nyl", "v\xC4\xB0nyl", false},       // dotted capital I is not folded
    };
    for (const auto& c : cases) {
        auto list = normalize_tags(c.raw);
        EXPECT_EQ(list, c.list) << c.raw.value_or("<none>");
        EXPECT_EQ(detect_vinyl_rip(list), c.vinyl) << c.raw.value_or("<none>");
    }
}

}  // namespace
}  // namespace tw
