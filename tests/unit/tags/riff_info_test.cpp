// RIFF INFO lists: parsing and rendering.
#include <gtest/gtest.h>

#include "core/byte_writer.h"
#include "support/chunk_bytes.h"
#include "tags/riff_info.h"

namespace tw {
namespace {

using namespace std::string_literals;

using namespace tw::testing;

Bytes field(std::string_view id, std::string_view value, bool pad = true) { return riff_chunk(id, value, pad); }

RiffInfoField f(std::string id, std::string_view value) { return {std::move(id), to_bytes(value)}; }

TEST(RiffInfoParse, ReadsFieldsAndStopsLenientlyAtDamage) {
    struct Case {
        const char* name;
        Bytes body;
        std::vector<RiffInfoField> fields;
    };
    const std::vector<Case> cases = {
        {"odd value padded",
         concat({field("INAM", "Abc\0"s), field("IGNR", "Rock\0"s)}),
         {f("INAM", "Abc\0"s), f("IGNR", "Rock\0"s)}},
        {"pad byte left out at the end", field("INAM", "Ab\0"s, false), {f("INAM", "Ab\0"s)}},
        {"size past the end",
         concat({field("INAM", "A\0"s), to_bytes("IART"), Bytes{50, 0, 0, 0}, to_bytes("xy")}),
         {f("INAM", "A\0"s)}},
        {"identifier not printable",
         concat({field("INAM", "A\0"s), field("\x01\x02\x03\x04", "x\0"s)}),
         {f("INAM", "A\0"s)}},
        {"fewer than eight bytes left", concat({field("INAM", "A\0"s), to_bytes("IAR")}), {f("INAM", "A\0"s)}},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_riff_info(c.body).fields, c.fields) << c.name;
}

TEST(RiffInfoRender, LaysOutTheListChunkWithPads) {
    RiffInfo info{{f("INAM", "Abc\0"s), f("ICMT", "x\0"s), f("IGNR", "Jazz\0"s)}};
    Bytes want = info_list({field("INAM", "Abc\0"s), field("ICMT", "x\0"s), field("IGNR", "Jazz\0"s)});
    EXPECT_EQ(*render_riff_info_chunk(info), want);
    EXPECT_EQ(parse_riff_info(ByteView(want).subspan(12)), info);  // round trip

    EXPECT_FALSE(render_riff_info_chunk(RiffInfo{{f("IN", "x")}}));
}

TEST(RiffInfoText, DecodesUtf8OrLatin1UpToTheTerminator) {
    EXPECT_EQ(riff_info_text(to_bytes("Caf\xC3\xA9\0junk"s)), "Caf\xC3\xA9");
    EXPECT_EQ(riff_info_text(to_bytes("Caf\xE9\0"s)), "Caf\xC3\xA9");
    EXPECT_EQ(riff_info_text(to_bytes("no terminator")), "no terminator");
    EXPECT_EQ(riff_info_value("Caf\xC3\xA9"), to_bytes("Caf\xC3\xA9\0"s));
}

}  // namespace
}  // namespace tw
