// ID3v2 text in each of its four encodings.
#include <gtest/gtest.h>

#include "support/bytes.h"
#include "tags/id3v2/reader.h"
#include "tags/id3v2/text_encoding.h"
#include "tags/id3v2/typed_body.h"

namespace tw::id3v2 {
namespace {

using namespace tw::testing;

TEST(Id3v2Text, EncodesAndDecodesEveryEncoding) {
    struct Case {
        TextEncoding encoding;
        Bytes bytes;
    };
    const std::string value = "caf\xC3\xA9";
    const std::vector<Case> cases = {
        {TextEncoding::latin1, B("caf\xE9")},
        {TextEncoding::utf8, B(value)},
        {TextEncoding::utf16, Bytes{0xFF, 0xFE, 'c', 0, 'a', 0, 'f', 0, 0xE9, 0}},
        {TextEncoding::utf16be, Bytes{0, 'c', 0, 'a', 0, 'f', 0, 0xE9}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(encode_text(value, c.encoding), c.bytes);
        Bytes with_desc = Bytes{static_cast<std::uint8_t>(c.encoding)} + c.bytes;
        append_terminator(with_desc, c.encoding);
        Frame f{"TXXX", 0, RawContent{with_desc + c.bytes}};
        read_typed_body(f);
        EXPECT_EQ(user_frame_description(f), value);
    }
}

}  // namespace
}  // namespace tw::id3v2
