// The generic tag of Vorbis comments: which fields it names, and what an
// edit writes back.
#include <gtest/gtest.h>

#include "generic/vorbis_mapping.h"
#include "support/bytes.h"
#include "support/vorbis_fields.h"
#include "tags/vorbis_comments.h"

namespace tw {
namespace {

using namespace tw::testing;

TEST(VorbisMapping, NamedFieldsIgnoreCaseAndEverythingElseKeepsItsName) {
    VorbisComments block{"vendor",
                         F({{"Title", "t"},
                            {"bpm", "120"},
                            {"Rating", "51"},
                            {"GENRE", "Rock"},
                            {"TAGS", "a"},
                            {"----:com.apple.iTunes:TAGS", "b"},
                            {"date", "2001"}}),
                         {B("PIC")}};
    block.fields.push_back({"RAW", "\xff\xfe"});
    GenericTag tag = vorbis_to_generic(block);
    const std::vector<GenericItem> want = {
        {NamedKey::title, TextValue{"t"}},     {NamedKey::bpm, TextValue{"120"}},
        {NamedKey::rating, TextValue{"51"}},   {NamedKey::genre, TextValue{"Rock"}},
        {std::string("TAGS"), TextValue{"a"}}, {std::string("----:com.apple.iTunes:TAGS"), TextValue{"b"}},
        {NamedKey::year, TextValue{"2001"}},   {std::string("RAW"), BinaryValue{B("\xff\xfe")}},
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
