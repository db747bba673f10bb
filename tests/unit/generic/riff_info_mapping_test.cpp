// RIFF INFO lists as generic tags and back.
#include <gtest/gtest.h>

#include "generic/riff_info_mapping.h"
#include "support/bytes.h"
#include "tags/riff_info.h"

namespace tw {
namespace {

using namespace std::string_literals;

using namespace tw::testing;

RiffInfoField f(std::string id, std::string_view value) { return {std::move(id), to_bytes(value)}; }

TEST(RiffInfoMapping, NamedFieldsBecomeItemsAndOthersAreCarried) {
    RiffInfo info{{f("INAM", "Title\0"s), f("ICOP", "(c) me\0"s), f("IGNR", "Jazz\0"s), f("IRTD", "153\0"s),
                   f("ITRK", "7\0"s), f("ISFT", "Encoder\0"s)}};
    GenericTag tag = riff_info_to_generic(info);
    EXPECT_EQ(tag.format(), TagFormat::riff_info);
    const std::vector<GenericItem> want = {{NamedKey::title, TextValue{"Title"}},
                                           {NamedKey::genre, TextValue{"Jazz"}},
                                           {NamedKey::rating, TextValue{"153"}},
                                           {NamedKey::track_number, TextValue{"7"}}};
    EXPECT_EQ(tag.items(), want);
    EXPECT_EQ(generic_to_riff_info(tag), info);
}

TEST(RiffInfoMapping, EditedFieldsKeepTheirPlacesAndFreeTextIsDropped) {
    // A Latin-1 title that no one edits keeps its stored bytes.
    RiffInfo info{{f("INAM", "Caf\xE9\0"s), f("IGNR", "Jazz\0"s), f("ICOP", "(c)\0"s), f("IRTD", "51\0"s)}};
    GenericTag tag = riff_info_to_generic(info);

    tag.remove(NamedKey::genre);
    EXPECT_TRUE(tag.add_text(NamedKey::genre, "Rock"));
    tag.remove(NamedKey::rating);
    EXPECT_TRUE(tag.add_text(std::string("----:com.apple.iTunes:TAGS"), "a; b"));
    EXPECT_TRUE(tag.add_text(std::string("ISBJ"), "four characters, still free text"));
    EXPECT_FALSE(tag.add_text(NamedKey::bpm, "120"));
    EXPECT_TRUE(tag.add_text(NamedKey::comment, "new"));

    EXPECT_EQ(generic_to_riff_info(tag).fields,
              (std::vector<RiffInfoField>{f("INAM", "Caf\xE9\0"s), f("IGNR", "Rock\0"s), f("ICOP", "(c)\0"s),
                                          f("ICMT", "new\0"s)}));
}

TEST(RiffInfoMapping, NewTagWritesItsItemsInOrder) {
    GenericTag tag(TagFormat::riff_info);
    tag.add_text(NamedKey::rating, "204");
    tag.add_text(NamedKey::artist, "Someone");
    EXPECT_EQ(generic_to_riff_info(tag).fields,
              (std::vector<RiffInfoField>{f("IRTD", "204\0"s), f("IART", "Someone\0"s)}));
}

}  // namespace
}  // namespace tw
