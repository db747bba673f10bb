// Vorbis comment bodies: their layout, the fields in them, and the picture
// fields among them.
#include <gtest/gtest.h>

#include "core/base64.h"
#include "core/byte_reader.h"
#include "core/byte_writer.h"
#include "core/messages.h"
#include "support/flac_bytes.h"
#include "support/vorbis_bytes.h"
#include "support/vorbis_fields.h"
#include "tags/flac_picture.h"
#include "tags/vorbis_comments.h"

namespace tw {
namespace {

using namespace tw::testing;

// A 1x1 PNG header is all the picture code looks at.
Bytes png(std::uint32_t w, std::uint32_t h) {
    return B("\x89PNG\r\n\x1a\n") + be32(13) + B("IHDR") + be32(w) + be32(h) + Bytes{8, 6, 0, 0, 0} + Bytes{0, 0, 0, 0};
}

Bytes picture_structure(std::uint32_t type, std::string_view mime, const Bytes& data) {
    return testing::picture_structure({.type = type, .mime = mime, .description = "d"}, data);
}

TEST(VorbisBody, ParsesLenientlyAndRendersOnlyFieldsWithValues) {
    struct Case {
        const char* name;
        Bytes bytes;
        std::vector<VorbisField> fields;
    };
    const std::vector<Case> cases = {
        {"plain", comment_body("v", {"TITLE=a=b", "x="}), F({{"TITLE", "a=b"}, {"x", ""}})},
        {"field without '=' skipped", comment_body("v", {"JUNK", "A=1"}), F({{"A", "1"}})},
        {"count beyond the data", comment_body("v", {"A=1"}, 1000), F({{"A", "1"}})},
        {"field length beyond the data", comment_body("v", {"A=1"}) + le32(99) + B("B=2"), F({{"A", "1"}})},
        {"no count at all", counted("v"), {}},
        {"binary after the last field (Opus)", comment_body("v", {"A=1"}) + Bytes{0x01, 0xFF, 0}, F({{"A", "1"}})},
    };
    for (const auto& c : cases) {
        auto parsed = parse_comment_body(c.bytes);
        ASSERT_TRUE(parsed) << c.name;
        EXPECT_EQ(parsed->vendor, "v") << c.name;
        EXPECT_EQ(parsed->fields, c.fields) << c.name;
    }
    EXPECT_EQ(parse_comment_body(le32(10) + B("short")).error().message, kInvalidSize);

    // Empty values are neither written nor counted; names keep their case.
    VorbisComments block{"ignored", F({{"Title", "t"}, {"EMPTY", ""}, {"rating", "51"}}), {}};
    EXPECT_EQ(*render_comment_body("vendor", block, false), comment_body("vendor", {"Title=t", "rating=51"}));
}

TEST(VorbisBody, PicturesBecomeTrailingPictureFieldsOnlyWhenAsked) {
    const Bytes pic = picture_structure(3, "image/png", png(1, 1));
    VorbisComments block{"", F({{"A", "1"}}), {pic}};
    EXPECT_EQ(*render_comment_body("v", block, false), comment_body("v", {"A=1"}));
    EXPECT_EQ(*render_comment_body("v", block, true),
              comment_body("v", {"A=1", "METADATA_BLOCK_PICTURE=" + base64_encode(pic)}));
}

TEST(VorbisBody, VendorIsKeptOnlyWhenItIsUtf8) {
    EXPECT_EQ(vendor_of_body(comment_body("Xiph \xc3\xa9", {})), "Xiph \xc3\xa9");
    EXPECT_EQ(vendor_of_body(comment_body("bad \xff", {})), "");
    EXPECT_EQ(vendor_of_body(Bytes{1, 0}), "");
}

TEST(VorbisFields, RemovalIgnoresAsciiCaseAndKeepsTheOrderOfTheRest) {
    struct Case {
        std::vector<VorbisField> before;
        std::vector<VorbisField> after;
    };
    const std::vector<Case> cases = {
        {F({{"A", ""}, {"B", ""}, {"TAGS", "x"}, {"C", ""}}), F({{"A", ""}, {"B", ""}, {"C", ""}})},
        {F({{"A", ""}, {"Tags", "x"}, {"B", ""}, {"tags", "y"}, {"C", ""}}), F({{"A", ""}, {"B", ""}, {"C", ""}})},
        {F({{"A", ""}, {"TAGS", "x"}, {"B", ""}}), F({{"A", ""}, {"B", ""}})},
        {F({{"TAGS", "x"}, {"tAgS", "y"}, {"A", ""}}), F({{"A", ""}})},
        {F({{"TAGSX", "x"}, {"TAG", "y"}}), F({{"TAGSX", "x"}, {"TAG", "y"}})},
    };
    for (const auto& c : cases) {
        VorbisComments block{"", c.before, {}};
        remove_fields_named(block, "TAGS");
        EXPECT_EQ(block.fields, c.after);
    }
    VorbisComments block{"", F({{"rating", "1"}, {"X", "2"}}), {}};
    put_field(block, "RATING", "102");
    EXPECT_EQ(block.fields, F({{"X", "2"}, {"RATING", "102"}}));
}

TEST(PictureFields, PictureFieldsAndCoverArtBecomePicturesAndBrokenOnesStayFields) {
    const Bytes pic = picture_structure(3, "image/png", png(1, 1));
    const Bytes cover = png(640, 480);
    VorbisComments block{"v",
                         {{"A", "1"},
                          {"metadata_block_picture", base64_encode(pic)},
                          {"COVERART", base64_encode(cover)},
                          {"METADATA_BLOCK_PICTURE", "not base64!"},
                          {"METADATA_BLOCK_PICTURE", base64_encode(B("not a picture"))},
                          {"COVERARTMIME", "image/x-test"},
                          {"B", "2"}},
                         {}};
    extract_picture_fields(block);
    EXPECT_EQ(block.fields, (std::vector<VorbisField>{{"A", "1"},
                                                      {"METADATA_BLOCK_PICTURE", "not base64!"},
                                                      {"METADATA_BLOCK_PICTURE", base64_encode(B("not a picture"))},
                                                      {"B", "2"}}));
    ASSERT_EQ(block.pictures.size(), 2u);
    EXPECT_EQ(block.pictures[0], pic);
    auto from_cover = parse_flac_picture(block.pictures[1]);
    ASSERT_TRUE(from_cover);
    EXPECT_EQ(from_cover->type, 3u);
    EXPECT_EQ(from_cover->mime, "image/x-test");
    EXPECT_EQ(from_cover->width, 640u);
    EXPECT_EQ(from_cover->height, 480u);
    EXPECT_EQ(from_cover->depth, 32u);
    EXPECT_EQ(from_cover->data, cover);
}

}  // namespace
}  // namespace tw
