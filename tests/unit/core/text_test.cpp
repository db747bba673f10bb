// Text for the output lines: control characters escaped.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/text.h"

namespace tw {
namespace {

TEST(ErrorLine, ControlCharactersAreEscapedAndTheRestKept) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"/m/a\nb\rc\td.mp3", "/m/a\\nb\\rc\\td.mp3"},
        {"/m/\x1b[31mred\x7f\x01", "/m/\\u001b[31mred\\u007f\\u0001"},
        {"/m/\xC2\x9B"
         "2J \xC3\xA9 \\ \"q\"",
         "/m/\\u009b2J \xC3\xA9 \\ \"q\""},  // C1 CSI; é, \ and " kept
        {"/m/\xFF\xFE", "/m/\xFF\xFE"},      // not UTF-8: as it was
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(escape_control_characters(text), expected) << text;
}

}  // namespace
}  // namespace tw
