// MPEG files saved on the generic road: the edited tag rewritten, the tags
// beside it and the audio kept.
#include <gtest/gtest.h>

#include "containers/mpeg/mpeg_file.h"
#include "containers/mpeg/mpeg_row.h"
#include "disk/file_image.h"
#include "support/ape_bytes.h"
#include "support/ape_items.h"
#include "support/generic_save.h"
#include "support/id3v1_bytes.h"
#include "support/mpeg_tags.h"
#include "support/source_bytes.h"
#include "tags/ape_tag.h"
#include "tags/id3v1.h"

namespace tw {
namespace {

using namespace tw::testing;

Bytes id3v1_record(std::string_view title, std::uint8_t genre) {
    return testing::id3v1_record({{id3v1_at::title, title}}, genre);
}

// An MPEG file with all three tags: the generic save rewrites the edited
// ID3v2 tag at the front and leaves the end tags and the audio as they were.
TEST(GenericSave, MpegFileKeepsWhatWasNotEdited) {
    const Bytes ape = ape_tag({ApeItem{"Genre", ApeItem::Kind::text, false, B("Ape genre")},
                               ApeItem{"Cover", ApeItem::Kind::binary, false, Bytes{1, 2, 3}}});
    const Bytes v1 = id3v1_record("V1", 17);
    const Bytes file = id3v2_tag({as_read("TCON", text_body("Rock")), as_read("PRIV", "p")}) + mpeg_audio() + ape + v1;
    MemorySource source(file);
    auto saved = save_generic_edit(source, [](TaggedFile& tagged) {
        ASSERT_EQ(tagged.tags.size(), 3u);
        GenericTag& edited = editable_tag(tagged);
        edited.remove(NamedKey::genre);
        edited.add_text(NamedKey::genre, "Deep House");
    });
    ASSERT_TRUE(saved) << saved.error().render();
    const FileImage& image = *saved;
    const Bytes out = read_all(image);
    const Bytes tail = mpeg_audio() + ape + v1;
    // The longer genre fits the old tag's 16 bytes of padding: nothing after the tag moves.
    ASSERT_EQ(out.size(), file.size());
    EXPECT_TRUE(std::equal(tail.begin(), tail.end(), out.end() - static_cast<std::ptrdiff_t>(tail.size())));
    auto leading = read_leading_id3v2(MemorySource(out));
    ASSERT_TRUE(leading && *leading);
    EXPECT_EQ((*leading)->tag.tag.frames.size(), 2u);
    EXPECT_EQ(*id3v2::render_frame_body((*leading)->tag.tag.frames[0]), B(text_body("Deep House")));

    // The audio and the end tags stayed kept ranges of the old file.
    std::uint64_t kept = 0;
    for (const auto& p : image.pieces())
        if (p.kind == FileImage::Piece::Kind::kept) kept += p.length;
    EXPECT_GE(kept, mpeg_audio().size());
}

TEST(GenericSave, EndTagsAreEditedInPlaceAndRemovedWhenEmpty) {
    const Bytes v1 = id3v1_record("", 17);
    const Bytes ape = ape_tag({ApeItem{"Genre", ApeItem::Kind::text, false, B("Jazz")},
                               ApeItem{"Locked", ApeItem::Kind::text, true, B("ro")}});
    MemorySource source(mpeg_audio() + ape + v1);
    auto saved = save_generic_edit(source, [](TaggedFile& tagged) {
        ASSERT_EQ(tagged.tags.size(), 2u);  // APE first, then ID3v1
        for (auto& t : tagged.tags) t.remove(NamedKey::genre);
    });
    ASSERT_TRUE(saved) << saved.error().render();
    const Bytes out = read_all(*saved);
    // The ID3v1 record lost its only field and is gone; the APE tag keeps its
    // read-only item, which cannot be removed.
    const Bytes kept_ape = ape_tag({ApeItem{"Locked", ApeItem::Kind::text, true, B("ro")}});
    EXPECT_EQ(out, mpeg_audio() + kept_ape);
}

}  // namespace
}  // namespace tw
