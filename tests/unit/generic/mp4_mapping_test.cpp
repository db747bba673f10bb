// The generic tag of MP4 files: which items it expresses, and that every
// other item comes back as read.
#include <gtest/gtest.h>

#include "generic/mp4_mapping.h"
#include "support/mp4_items.h"

namespace tw {
namespace {

using mp4::fourcc;
using mp4::Item;

using namespace tw::testing;

TEST(Mp4Mapping, TextItemsBecomeGenericItemsAndTheRestIsCarried) {
    GenericTag tag = mp4_to_generic(kRead);
    const std::vector<GenericItem> expected = {
        {NamedKey::title, TextValue{"Title"}},
        {NamedKey::artist, TextValue{std::string("A\0B", 3)}},
        {NamedKey::integer_bpm, TextValue{"120"}},
        {NamedKey::bpm, TextValue{"120"}},
        {std::string("----:org.example:Mood"), TextValue{"calm"}},
        {std::string("\xC2\xA9wrt"), TextValue{"W"}},
        {NamedKey::podcast_keywords, TextValue{"podcast"}},
        {NamedKey::rating, TextValue{"204"}},
        {NamedKey::bpm, TextValue{"7"}},  // names match named keys without regard to case
    };
    EXPECT_EQ(tag.items(), expected);
    EXPECT_EQ(generic_to_mp4(tag), kRead);
}

TEST(Mp4Mapping, OnlyATempoOfIntegersIsTheIntegerBpm) {
    const Item text_tempo = text(fourcc("tmpo"), "77");
    const Item binary_tempo{fourcc("tmpo"), {mp4::OtherData{21, {0, 0, 1}}}, {}};
    const Item two_tempos{fourcc("tmpo"), {mp4::SignedInt{60, 2}, mp4::SignedInt{-1, 4}}, {}};
    GenericTag tag = mp4_to_generic(mp4::ItemList{{text_tempo, binary_tempo, two_tempos}});
    EXPECT_EQ(tag.items(), (std::vector<GenericItem>{{NamedKey::integer_bpm, TextValue{"77"}},
                                                     {NamedKey::integer_bpm, TextValue{std::string("60\0-1", 5)}}}));
    // Clearing leaves the item that holds no number readers could show.
    tag.remove(NamedKey::integer_bpm);
    EXPECT_EQ(generic_to_mp4(tag).items, (std::vector<Item>{binary_tempo}));
}

TEST(Mp4Mapping, AddedKeysNameTheirItems) {
    GenericTag tag(TagFormat::mp4_ilst);
    tag.add_text(NamedKey::genre, "Jazz");
    tag.add_text(NamedKey::integer_bpm, "128");
    tag.add_text(std::string("tmpo"), std::string("32767\0"
                                                  "32768\0-1\0x",
                                                  16));  // the values in range stay
    tag.add_text(std::string("----:com.apple.iTunes:TAGS"), "a; b");
    tag.add_text(std::string("\xC2\xA9"
                             "day"),
                 "2001");  // four characters, the first outside ASCII
    tag.add_text(std::string("Tags"), std::string("x\0y", 3));
    tag.add_text(std::string("TOOLONG"), "dropped");
    tag.add_text(std::string("----:no second colon"), "dropped");
    tag.add_text(std::string("\xE2\x82\xAC"
                             "abc"),
                 "dropped");  // a character Latin-1 cannot hold
    EXPECT_EQ(generic_to_mp4(tag).items,
              (std::vector<Item>{text(fourcc("\xA9gen"), "Jazz"), Item{fourcc("tmpo"), {mp4::SignedInt{128, 2}}, {}},
                                 Item{fourcc("tmpo"), {mp4::SignedInt{32767, 2}}, {}},
                                 text(mp4::mp4_freeform_ident("TAGS"), "a; b"),
                                 text(fourcc("\xA9"
                                             "day"),
                                      "2001"),
                                 Item{fourcc("Tags"), {mp4::Utf8Text{"x"}, mp4::Utf8Text{"y"}}, {}}}));
}

}  // namespace
}  // namespace tw
