// Vorbis comment bodies, picture fields, base64, and the generic mapping.
#include <gtest/gtest.h>

#include "core/byte_reader.h"
#include "generic/vorbis_mapping.h"
#include "support/flac_bytes.h"
#include "support/vorbis_bytes.h"
#include "tags/flac_picture.h"
#include "tags/vorbis_comments.h"

namespace tw {
namespace {

using namespace tw::testing;

std::vector<VorbisField> F(std::initializer_list<std::pair<const char*, const char*>> fields) {
    std::vector<VorbisField> out;
    for (auto [n, v] : fields) out.push_back({n, v});
    return out;
}

// A 1x1 PNG header is all the picture code looks at.
Bytes png(std::uint32_t w, std::uint32_t h) {
    return B("\x89PNG\r\n\x1a\n") + be32(13) + B("IHDR") + be32(w) + be32(h) + Bytes{8, 6, 0, 0, 0} +
           Bytes{0, 0, 0, 0};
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

TEST(FlacPictureStructure, RoundTripsAndRejectsTruncation) {
    const Bytes bytes = picture_structure(6, "image/jpeg", B("JPEGDATA"));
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

TEST(VorbisMapping, NamedFieldsIgnoreCaseAndEverythingElseKeepsItsName) {
    VorbisComments block{"vendor",
                         F({{"Title", "t"}, {"bpm", "120"}, {"Rating", "51"}, {"GENRE", "Rock"}, {"TAGS", "a"},
                            {"----:com.apple.iTunes:TAGS", "b"}, {"date", "2001"}}),
                         {B("PIC")}};
    block.fields.push_back({"RAW", "\xff\xfe"});
    GenericTag tag = vorbis_to_generic(block);
    const std::vector<GenericItem> want = {
        {NamedKey::title, TextValue{"t"}},
        {NamedKey::bpm, TextValue{"120"}},
        {NamedKey::rating, TextValue{"51"}},
        {NamedKey::genre, TextValue{"Rock"}},
        {std::string("TAGS"), TextValue{"a"}},
        {std::string("----:com.apple.iTunes:TAGS"), TextValue{"b"}},
        {NamedKey::year, TextValue{"2001"}},
        {std::string("RAW"), BinaryValue{B("\xff\xfe")}},
    };
    EXPECT_EQ(tag.items(), want);

    // Untouched, the fields come back exactly as read.
    EXPECT_EQ(generic_to_vorbis(tag), block);

    // Edited: named keys take their upper-case names; vendor and pictures stay.
    tag.remove(NamedKey::bpm);
    tag.add_text(NamedKey::bpm, "99");
    EXPECT_FALSE(tag.add_text(NamedKey::podcast_keywords, "x"));
    VorbisComments written = generic_to_vorbis(tag);
    EXPECT_EQ(written.vendor, "vendor");
    EXPECT_EQ(written.pictures, block.pictures);
    EXPECT_EQ(written.fields, (std::vector<VorbisField>{{"TITLE", "t"},
                                                         {"RATING", "51"},
                                                         {"GENRE", "Rock"},
                                                         {"TAGS", "a"},
                                                         {"----:com.apple.iTunes:TAGS", "b"},
                                                         {"DATE", "2001"},
                                                         {"RAW", "\xff\xfe"},
                                                         {"BPM", "99"}}));

    // A new tag has no vendor and no pictures.
    GenericTag fresh(TagFormat::vorbis_comments);
    fresh.add_text(NamedKey::rating, "204");
    EXPECT_EQ(generic_to_vorbis(fresh), (VorbisComments{"", F({{"RATING", "204"}}), {}}));
}

}  // namespace
}  // namespace tw
