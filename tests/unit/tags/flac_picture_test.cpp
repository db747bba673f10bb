// The FLAC picture structure (also carried in Vorbis comments), the picture
// made for bare image data, and base64.
#include <gtest/gtest.h>

#include <tuple>

#include "support/flac_bytes.h"
#include "tags/flac_picture.h"

namespace tw {
namespace {

using namespace tw::testing;

TEST(FlacPictureStructure, RoundTripsAndRejectsTruncation) {
    const Bytes bytes = picture_structure({.type = 6, .mime = "image/jpeg", .description = "d"}, B("JPEGDATA"));
    auto parsed = parse_flac_picture(bytes);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->type, 6u);
    EXPECT_EQ(parsed->description, "d");
    EXPECT_EQ(*render_flac_picture(*parsed), bytes);
    EXPECT_EQ(parse_flac_picture(ByteView(bytes).first(bytes.size() - 1)).error().message, kInvalidPicture);

    // Size and depth from a JPEG start-of-frame segment; unknown data gets none.
    const Bytes jpeg = Bytes{0xFF, 0xD8, 0xFF, 0xE0, 0, 4, 0, 0, 0xFF, 0xC0, 0, 11, 8, 0, 20, 0, 30, 3, 0, 0, 0};
    auto p = picture_from_image(jpeg, "");
    EXPECT_EQ(p.mime, "image/jpeg");
    EXPECT_EQ(std::tuple(p.width, p.height, p.depth), std::tuple(30u, 20u, 24u));
    auto q = picture_from_image(B("??"), "");
    EXPECT_EQ(std::tuple(q.mime, q.width, q.height), std::tuple(std::string(), 0u, 0u));
}

TEST(Base64, StandardAlphabetWithPadding) {
    struct Case {
        const char* plain;
        const char* encoded;
    };
    for (const Case& c : {Case{"", ""}, Case{"f", "Zg=="}, Case{"fo", "Zm8="}, Case{"foo", "Zm9v"},
                          Case{"foob", "Zm9vYg=="}, Case{"fooba", "Zm9vYmE="}, Case{"foobar", "Zm9vYmFy"}}) {
        EXPECT_EQ(base64_encode(B(c.plain)), c.encoded);
        EXPECT_EQ(base64_decode(c.encoded), B(c.plain));
    }
    EXPECT_EQ(base64_encode(Bytes{0xFB, 0xFF}), "+/8=");
    EXPECT_EQ(base64_decode("Zm9v\r\nYmFy"), B("foobar"));
    EXPECT_EQ(base64_decode("Zm8"), B("fo"));  // padding left off
    for (const char* bad : {"Zm9v!", "Z", "Zg=a", "Zg===", "Z==="}) EXPECT_FALSE(base64_decode(bad)) << bad;
}

}  // namespace
}  // namespace tw
