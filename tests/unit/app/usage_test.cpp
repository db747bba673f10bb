// --help, -h and --version: when they answer, and what.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/arguments.h"
#include "commands/commands.h"
#include "usage.h"

namespace tw {
namespace {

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
