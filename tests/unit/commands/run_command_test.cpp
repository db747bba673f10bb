// The command line: the order in which the arguments are checked, and
// --help and --version.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "commands/arguments.h"
#include "commands/commands.h"
#include "usage.h"

namespace tw {
namespace {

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
        {{"w", "set-rating", missing, "3"},
         "Unable to open /nonexistent/dir/a.mp3 for writing: No such file or directory (os error 2)"},
        {{"w", "get", missing}, "No such file or directory (os error 2)"},
        {{"w", "get", "/nonexistent/dir/a.m4a"}, "No such file or directory (os error 2)"},  // never opened to write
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
        {{"w", "--version", "--json", missing}, "Unsupported command: --version"},
        {{"w", "--json", "--version"}, "Unsupported command: --json"},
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

}  // namespace
}  // namespace tw
