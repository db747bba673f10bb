// The command line: the order in which the arguments are checked.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "commands/arguments.h"
#include "commands/commands.h"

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

// A track that cannot be opened: the roads that make sure they can write
// before they read (MPEG for set-rating and set-tags, MP4 for every edit)
// name the track; the others, and get, print the system's error alone. The
// README and the manual page state this as part of the interface.
TEST(Commands, AnOpenFailureNamesTheTrackOnTheRoadsThatOpenForWritingFirst) {
    const std::string bare = "No such file or directory (os error 2)";
    struct Case {
        const char* command;
        const char* extension;
        bool named;
    };
    const std::vector<Case> cases = {
        {"set-bpm", "mp3", false},    {"set-rating", "mp3", true}, {"set-genre", "mp3", false},
        {"set-tags", "mp3", true},    {"get", "mp3", false},       {"set-bpm", "m4a", true},
        {"set-rating", "m4a", true},  {"set-genre", "m4a", true},  {"set-tags", "m4a", true},
        {"get", "m4a", false},        {"set-bpm", "flac", false},  {"set-tags", "flac", false},
        {"set-rating", "wav", false}, {"set-tags", "ape", false},
    };
    for (const Case& c : cases) {
        const std::string path = std::string("/nonexistent/dir/a.") + c.extension;
        const bool takes_value = std::string_view(c.command) != "get";
        std::vector<const char*> argv{"w", c.command, path.c_str()};
        if (takes_value) argv.push_back("3");
        auto result = run_command(Arguments(argv));
        ASSERT_FALSE(result) << c.command << " " << path;
        EXPECT_EQ(result.error().render(), c.named ? "Unable to open " + path + " for writing: " + bare : bare)
            << c.command << " " << path;
    }
}

}  // namespace
}  // namespace tw
