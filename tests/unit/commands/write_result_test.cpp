// The result line a run prints: every key in its order, text escaped exactly.
#include <gtest/gtest.h>

#include "commands/write_result.h"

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

}  // namespace
}  // namespace tw
