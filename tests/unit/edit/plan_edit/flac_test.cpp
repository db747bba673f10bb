// FLAC files on the generic road: the leading ID3v2 tag, the comments and
// the pictures read as tags, the comments the one to edit.
#include <gtest/gtest.h>

#include "containers/flac/flac_file.h"
#include "containers/flac/flac_row.h"
#include "core/base64.h"
#include "generic/generic_tag.h"
#include "support/flac_bytes.h"
#include "support/vorbis_bytes.h"
#include "tags/flac_picture.h"

namespace tw {
namespace {

using namespace tw::testing;

enum : std::uint8_t { SI = 0, PAD = 1, APP = 2, SEEK = 3, VC = 4, CUE = 5, PIC = 6 };

using Block = FlacBlock;
Block blk(std::uint8_t type, std::size_t n) { return {type, Bytes(n, static_cast<std::uint8_t>(0x40 + type))}; }

Bytes picture(std::string_view data) { return picture_structure({}, B(data)); }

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

}  // namespace
}  // namespace tw
