// The commands' edits of a FLAC file: only the first comment block edited,
// the leading ID3v2 tag removed when empty and refused when it has frames.
#include <gtest/gtest.h>

#include "commands/commands.h"
#include "containers/flac/flac_file.h"
#include "containers/flac/flac_row.h"
#include "core/base64.h"
#include "disk/rewrite_patch.h"
#include "disk/rewrite_plan.h"
#include "edit/plan_edit.h"
#include "support/flac_bytes.h"
#include "support/flac_layout.h"
#include "support/source_bytes.h"
#include "support/vorbis_bytes.h"
#include "tags/flac_picture.h"

namespace tw {
namespace {

using namespace tw::testing;

// Whether the save of the written image goes the patched route: every range
// kept from the old file is where it was, nothing is derived.
bool patched(const FileImage& image) { return fits_in_place(place_pieces(image)); }

TEST(FlacComments, OnlyTheFirstCommentBlockIsEditedAndALaterOneStaysByteForByte) {
    const Bytes later_pic = picture("LATER");
    const Bytes first = comment_body("enc", {"ARTIST=a", "GENRE=Jazz"});
    const Bytes later =
        comment_body("other", {"ARTIST=b", "GENRE=Rock", "METADATA_BLOCK_PICTURE=" + base64_encode(later_pic)});
    // A later block with a short length field (the fields past it are
    // recovered on reading) is kept with that field too.
    const Bytes later_short = Bytes{VC} + be24(later.size() - 10) + later;
    const Bytes pic = picture("BLOCK");
    struct Case {
        const char* name;
        Bytes file;
        Bytes later_block;  // header and content, as stored
        std::string genre;  // the edit; a long one outgrows the padding
        std::vector<std::uint8_t> after;
        bool audio_stays;
    };
    const Bytes padding = Bytes{PAD | 0x80} + be24(64) + Bytes(64, 0);
    auto file_with = [&](const Bytes& later_block) {
        Bytes out = flac_stream({blk(SI, 34), {VC, first}, {PIC, pic}}, {});
        out[4 + 4 + 34 + 4 + first.size()] = PIC;  // not last
        return out + later_block + padding + flac_audio();
    };
    const Bytes later_block = Bytes{VC} + be24(later.size()) + later;
    const std::vector<Case> cases = {
        {"the edit fits the padding", file_with(later_block), later_block, "Blues", {SI, VC, PIC, VC, PAD}, true},
        {"the edit outgrows the padding",
         file_with(later_block),
         later_block,
         std::string(100, 'x'),
         {SI, VC, PIC, VC, PAD},
         false},
        {"a later block with a short length field",
         file_with(later_short),
         later_short,
         "Blues",
         {SI, VC, PIC, VC, PAD},
         true},
    };
    for (const auto& c : cases) {
        MemorySource src(c.file);
        // Read: the first block's fields, never the later one's fields or picture field.
        auto read = read_flac_file(src);
        ASSERT_TRUE(read) << c.name << ": " << read.error().render();
        EXPECT_EQ(read->comments, (VorbisComments{"enc", {{"ARTIST", "a"}, {"GENRE", "Jazz"}}, {pic}})) << c.name;

        // Both roads edit the first block only.
        for (const RoadRow& row :
             {RoadRow{"flac", Road::vorbis_comments, &kFlacRow}, RoadRow{"flac", Road::generic, &kFlacRow}}) {
            const bool comment_road = row.preferred_road == Road::vorbis_comments;
            auto image = plan_edit(src, row, comment_road ? rating_edit(2) : genre_edit(c.genre));
            ASSERT_TRUE(image) << c.name << ": " << image.error().render();
            const Bytes written = read_all(*image);
            Layout after = layout(written);
            EXPECT_EQ(after.types, c.after) << c.name;
            ASSERT_EQ(after.types.size(), 5u) << c.name;
            MemorySource again(written);
            const VorbisComments edited = read_flac_file(again)->comments;
            EXPECT_EQ(edited.fields,
                      comment_road ? (std::vector<VorbisField>{{"ARTIST", "a"}, {"GENRE", "Jazz"}, {"RATING", "102"}})
                                   : (std::vector<VorbisField>{{"ARTIST", "a"}, {"GENRE", c.genre}}))
                << c.name;
            EXPECT_EQ(edited.pictures, std::vector<Bytes>{pic}) << c.name;
            // The later block, header and all, is where it was in the order of blocks.
            const std::size_t later_at = 4 + 4 + 34 + 4 + after.contents[1].size() + 4 + pic.size();
            EXPECT_EQ(Bytes(written.begin() + static_cast<std::ptrdiff_t>(later_at),
                            written.begin() + static_cast<std::ptrdiff_t>(later_at + c.later_block.size())),
                      c.later_block)
                << c.name;
            EXPECT_EQ(after.audio, flac_audio()) << c.name;
            if (comment_road) continue;  // the rating edit always fits
            EXPECT_EQ(written.size() == c.file.size(), c.audio_stays) << c.name;
            EXPECT_EQ(patched(*image), c.audio_stays) << c.name;
        }
    }
}

TEST(FlacGenericSave, AnEmptyLeadingId3v2TagGoesAndOneWithFramesIsRefused) {
    const Bytes empty_id3 = B("ID3") + Bytes{4, 0, 0, 0, 0, 0, 16} + Bytes(16, 0);
    const Bytes id3_with_frame =
        B("ID3") + Bytes{4, 0, 0, 0, 0, 0, 20} + B("TIT2") + Bytes{0, 0, 0, 2, 0, 0, 3, 'x'} + Bytes(8, 0);
    const std::vector<Block> blocks = {blk(SI, 34), {VC, comment_body("enc", {"GENRE=Jazz"})}, blk(PAD, 64)};
    const RoadRow generic_flac{"", Road::generic, &kFlacRow};
    {
        MemorySource src(empty_id3 + flac_stream(blocks));
        auto image = plan_edit(src, generic_flac, genre_edit("Rock"));
        ASSERT_TRUE(image) << image.error().render();
        Layout after = layout(read_all(*image));
        EXPECT_EQ(after.types, (std::vector<std::uint8_t>{SI, VC, PAD}));
        EXPECT_EQ(after.contents[1], comment_body("enc", {"GENRE=Rock"}));
    }
    {
        MemorySource src(id3_with_frame + flac_stream(blocks));
        EditRequest untouched;
        untouched.generic = [](TaggedFile&, const RoadRow&) {};
        EXPECT_EQ(plan_edit(src, generic_flac, untouched).error().message, kFormatNotSupported);
    }
}

}  // namespace
}  // namespace tw
