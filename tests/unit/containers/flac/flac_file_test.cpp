// FLAC files read: the leading ID3v2 tag, the comments and the pictures, as
// the generic road lists them; comment and picture blocks whose length field
// is shorter than what they hold, recovered, kept or refused.
#include <gtest/gtest.h>

#include "containers/flac/flac_file.h"
#include "containers/flac/flac_row.h"
#include "containers/flac/flac_writer.h"
#include "core/base64.h"
#include "disk/file_image.h"
#include "generic/generic_tag.h"
#include "support/flac_bytes.h"
#include "support/flac_layout.h"
#include "support/source_bytes.h"
#include "support/vorbis_bytes.h"
#include "tags/flac_picture.h"

namespace tw {
namespace {

using namespace tw::testing;

TEST(FlacReader, ReadsLeadingId3v2CommentsAndPicturesInOrder) {
    const Bytes id3 =
        B("ID3") + Bytes{4, 0, 0, 0, 0, 0, 20} + B("TIT2") + Bytes{0, 0, 0, 2, 0, 0, 3, 'x'} + Bytes(8, 0);
    const Bytes block_pic = picture("BLOCK");
    const Bytes field_pic = picture("FIELD");
    const Bytes file =
        id3 + flac_stream({blk(SI, 34),
                           {VC, comment_body("v", {"TITLE=t", "METADATA_BLOCK_PICTURE=" + base64_encode(field_pic)})},
                           {PIC, block_pic},
                           blk(PAD, 8)});
    MemorySource src(file);
    auto read = read_flac_file(src);
    ASSERT_TRUE(read) << read.error().render();
    ASSERT_TRUE(read->id3v2);
    EXPECT_EQ(read->id3v2->end, id3.size());
    EXPECT_TRUE(read->has_comment_block);
    EXPECT_EQ(read->comments, (VorbisComments{"v", {{"TITLE", "t"}}, {block_pic, field_pic}}));

    // On the generic road the ID3v2 tag comes first, and the comments are the tag to edit.
    TaggedFile tagged = *read_flac_generic(src);
    ASSERT_EQ(tagged.tags.size(), 2u);
    EXPECT_EQ(tagged.tags[0].format(), TagFormat::id3v2);
    EXPECT_EQ(editable_tag(tagged).format(), TagFormat::vorbis_comments);

    // Pictures alone make a tag; a file with nothing gets a new one to edit.
    MemorySource pictures_only(flac_stream({blk(SI, 34), {PIC, block_pic}}));
    EXPECT_EQ(read_flac_generic(pictures_only)->tags.size(), 1u);
    MemorySource bare(flac_stream({blk(SI, 34)}));
    TaggedFile nothing = *read_flac_generic(bare);
    EXPECT_TRUE(nothing.tags.empty());
    EXPECT_EQ(editable_tag(nothing).format(), TagFormat::vorbis_comments);

    MemorySource not_flac(B("OggS") + Bytes(60, 0));
    EXPECT_EQ(read_flac_file(not_flac).error().message, "Flac: File missing \"fLaC\" stream marker");
}

Result<Bytes> write(const Bytes& file, const VorbisComments& block) {
    MemorySource src(file);
    FileImage image(src);
    TW_CHECK(write_flac_comments(image, block));
    return read_all(image);
}

// A comment block whose length field is shorter than its body: "fLaC",
// STREAMINFO, the comment block stating `stated` bytes (flagged last when
// `last`), the whole `body`, then `after` (the blocks and audio that follow
// the body).
Bytes short_comment_file(const Bytes& body, std::uint32_t stated, const Bytes& after, bool last = false) {
    Bytes out = flac_stream({blk(SI, 34)}, {});
    out[4] = SI;  // not last
    return out + Bytes{static_cast<std::uint8_t>(VC | (last ? 0x80 : 0))} + be24(stated) + body + after;
}
const Bytes kLastPadding = Bytes{PAD | 0x80, 0, 0, 16} + Bytes(16, 0);
constexpr const char* kShortComment =
    "Flac: Vorbis comment block is shorter than its fields, and the blocks after it do not show without doubt "
    "where they end";

TEST(FlacReader, ACommentBlockShorterThanItsFieldsIsReadWholeOrRefused) {
    const Bytes body = comment_body("enc", {"TITLE=t", "ARTIST=a", "GENRE=Jazz"});
    const auto first_field_end = static_cast<std::uint32_t>(comment_body("enc", {"TITLE=t"}).size());

    // The fields after the stated length, then padding and the audio: the
    // only reading under which the blocks lead to the audio frames.
    const Bytes recoverable = short_comment_file(body, first_field_end, kLastPadding + flac_audio());
    MemorySource src(recoverable);
    auto read = read_flac_file(src);
    ASSERT_TRUE(read) << read.error().render();
    EXPECT_EQ(read->comments.fields, (std::vector<VorbisField>{{"TITLE", "t"}, {"ARTIST", "a"}, {"GENRE", "Jazz"}}));
    // The writer replaces the whole body, so the file is sound again.
    VorbisComments edited = read->comments;
    put_field(edited, "GENRE", "Rock");
    auto written = write(recoverable, edited);
    ASSERT_TRUE(written) << written.error().render();
    Layout after = layout(*written);
    EXPECT_EQ(after.types, (std::vector<std::uint8_t>{SI, VC, PAD}));
    EXPECT_EQ(after.contents[1], comment_body("enc", {"TITLE=t", "ARTIST=a", "GENRE=Rock"}));
    EXPECT_EQ(after.contents[2], Bytes(16, 0));
    EXPECT_EQ(after.audio, flac_audio());

    // A second field whose length reads as an empty block header and whose
    // text starts with a frame sync: the stated end leads to "audio" when
    // that header is one a stream may hold after STREAMINFO.
    auto sync_field = [](std::size_t length) { return "\xFF\xF8=" + std::string(length - 3, 'x'); };
    auto stray_header_body = [&](std::size_t length) { return comment_body("enc", {"TITLE=t", sync_field(length)}); };
    // A field whose length starts with the bytes of a frame sync (0xF8FF).
    const Bytes sync_length_body = comment_body("enc", {"TITLE=t", sync_field(0xF8FF)});
    Bytes claims_more = body;
    claims_more[4 + 3] = 9;  // the field count, after the vendor
    struct Case {
        const char* name;
        Bytes file;
        std::size_t fields;  // read whole, or 0: refused
    };
    const std::vector<Case> cases = {
        {"flagged last, the frames right after the fields",
         short_comment_file(body, first_field_end, flac_audio(), true), 3},
        {"the stated end reads as a last PADDING block before a sync",
         short_comment_file(stray_header_body(0x81), first_field_end, kLastPadding + flac_audio()), 0},
        {"the stated end reads as a second STREAMINFO",
         short_comment_file(stray_header_body(0x80), first_field_end, kLastPadding + flac_audio()), 2},
        {"the stated end reads as a reserved block type",
         short_comment_file(stray_header_body(0x87), first_field_end, kLastPadding + flac_audio()), 2},
        {"flagged last, a frame sync at the stated end too",
         short_comment_file(sync_length_body, first_field_end, flac_audio(), true), 0},
        {"no block after the body's end, none flagged last", short_comment_file(body, first_field_end, flac_audio()),
         0},
        {"more fields counted than the file holds",
         short_comment_file(claims_more, first_field_end, kLastPadding + flac_audio()), 0},
    };
    for (const auto& c : cases) {
        MemorySource file(c.file);
        auto result = read_flac_file(file);
        FileImage image(file);
        auto saved = write_flac_comments(image, VorbisComments{"", {{"A", "1"}}, {}});
        if (c.fields == 0) {
            ASSERT_FALSE(result) << c.name;
            EXPECT_EQ(result.error().message, kShortComment) << c.name;
            ASSERT_FALSE(saved) << c.name;
            EXPECT_EQ(saved.error().message, kShortComment) << c.name;
            EXPECT_TRUE(image.unchanged()) << c.name;
            continue;
        }
        ASSERT_TRUE(result) << c.name << ": " << result.error().render();
        EXPECT_EQ(result->comments.fields.size(), c.fields) << c.name;
        ASSERT_TRUE(saved) << c.name << ": " << saved.error().render();
        Layout saved_layout = layout(read_all(image));
        EXPECT_EQ(saved_layout.types, (std::vector<std::uint8_t>{SI, VC, PAD})) << c.name;
        EXPECT_EQ(saved_layout.audio, flac_audio()) << c.name;
    }
}

// A picture block stating `stated` bytes (flagged last when `last`) after
// STREAMINFO and a comment block, then the whole `picture`, then `after`.
Bytes short_picture_file(const Bytes& picture, std::uint64_t stated, const Bytes& after, bool last = false) {
    const Bytes head = flac_stream({blk(SI, 34), {VC, comment_body("enc", {"TITLE=t"})}}, {});
    Bytes out = head;
    out[head.size() - 4 - comment_body("enc", {"TITLE=t"}).size()] = VC;  // not last
    return out + Bytes{static_cast<std::uint8_t>(PIC | (last ? 0x80 : 0))} + be24(stated) + picture + after;
}

TEST(FlacReader, APictureBlockShorterThanItsPictureIsRecoveredKeptOrRefused) {
    const Bytes image_data = B("PNG image data, twenty-eight");
    const Bytes whole = picture(std::string_view("PNG image data, twenty-eight"));
    const std::uint64_t fields_before_data = whole.size() - image_data.size();
    // A picture whose data length field claims 100 bytes more than the block
    // holds: its own fields are wrong, its length is right.
    Bytes wrong_fields = whole;
    wrong_fields[fields_before_data - 1] = static_cast<std::uint8_t>(image_data.size() + 100);
    // Data that, from the stated end, reads as an empty last PADDING block
    // and a frame sync.
    const Bytes sync_data = Bytes{0x81, 0, 0, 0, 0xFF, 0xF8} + B("more");
    const Bytes both = picture_structure({}, sync_data);
    Bytes past_the_file = whole;
    past_the_file[fields_before_data - 2] = 0x10;  // 4 KiB more data than the file holds
    enum Outcome { recovered, kept, refused };
    struct Case {
        const char* name;
        Bytes file;
        Outcome outcome;
    };
    const std::vector<Case> cases = {
        {"length of the image data only", short_picture_file(whole, image_data.size(), kLastPadding + flac_audio()),
         recovered},
        {"flagged last, length of the image data only",
         short_picture_file(whole, image_data.size(), flac_audio(), true), recovered},
        {"own fields wrong, length right",
         short_picture_file(wrong_fields, wrong_fields.size(), kLastPadding + flac_audio()), kept},
        {"both readings lead to frames",
         short_picture_file(both, both.size() - sync_data.size(), kLastPadding + flac_audio()), refused},
        {"the picture runs past the file",
         short_picture_file(past_the_file, image_data.size(), kLastPadding + flac_audio()), refused},
    };
    const VorbisComments edit{"", {{"TITLE", "edited"}}, {}};
    for (const auto& c : cases) {
        MemorySource file(c.file);
        auto read = read_flac_file(file);
        if (c.outcome == refused) {
            ASSERT_FALSE(read) << c.name;
            EXPECT_EQ(read.error().message,
                      "Flac: PICTURE block is shorter than its picture, and the blocks after it do not "
                      "show without doubt where it ends")
                << c.name;
            FileImage image(file);
            EXPECT_FALSE(write_flac_comments(image, edit)) << c.name;
            EXPECT_TRUE(image.unchanged()) << c.name;
            continue;
        }
        ASSERT_TRUE(read) << c.name << ": " << read.error().render();
        const Bytes expected = c.outcome == recovered ? whole : wrong_fields;
        EXPECT_EQ(read->comments.pictures, std::vector<Bytes>{expected}) << c.name;
        // Written back whole, with the length of what it holds (a kept block
        // thus byte for byte), after the edited comment block.
        FileImage image(file);
        VorbisComments block = read->comments;
        block.fields = edit.fields;
        ASSERT_TRUE(write_flac_comments(image, block)) << c.name;
        Layout after = layout(read_all(image));
        EXPECT_EQ(after.types, (std::vector<std::uint8_t>{SI, VC, PIC, PAD})) << c.name;
        EXPECT_EQ(after.contents[2], expected) << c.name;
        EXPECT_EQ(after.audio, flac_audio()) << c.name;
    }
}

}  // namespace
}  // namespace tw
