// The two lines a run can print: the result line and the error line.
#include <gtest/gtest.h>

#include "commands/write_result.h"
#include "core/error.h"
#include "core/text.h"

namespace tw {
namespace {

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

TEST(ErrorLine, ControlCharactersAreEscapedAndTheRestKept) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"/m/a\nb\rc\td.mp3", "/m/a\\nb\\rc\\td.mp3"},
        {"/m/\x1b[31mred\x7f\x01", "/m/\\u001b[31mred\\u007f\\u0001"},
        {"/m/\xC2\x9B" "2J \xC3\xA9 \\ \"q\"", "/m/\\u009b2J \xC3\xA9 \\ \"q\""},  // C1 CSI; é, \ and " kept
        {"/m/\xFF\xFE", "/m/\xFF\xFE"},                                      // not UTF-8: as it was
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(escape_control_characters(text), expected) << text;
}

}  // namespace
}  // namespace tw
