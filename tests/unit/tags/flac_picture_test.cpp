// The FLAC picture structure (also carried in Vorbis comments) and the picture
// made for bare image data.
#include <gtest/gtest.h>

#include <tuple>

#include "core/messages.h"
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

}  // namespace
}  // namespace tw
