// set-bpm on the generic road of an MP4 file: the items it does not edit
// keep their places and bytes.
#include <gtest/gtest.h>

#include "commands/commands.h"
#include "containers/mp4/mp4_row.h"
#include "edit/road_table.h"
#include "generic/mp4_mapping.h"

namespace tw {
namespace {

using mp4::fourcc;
using mp4::FreeformIdent;
using mp4::Item;

Item text(mp4::Identity id, std::string value) { return Item{std::move(id), {mp4::Utf8Text{std::move(value)}}, {}}; }

const Item kTitle = text(fourcc("\xA9nam"), "Title");
const Item kArtists{fourcc("\xA9"
                           "ART"),
                    {mp4::Utf8Text{"A"}, mp4::Utf8Text{"B"}},
                    {}};
const Item kTempo{fourcc("tmpo"), {mp4::SignedInt{120}}, {}};
const Item kBpm = text(mp4::mp4_freeform_ident("BPM"), "120");
const Item kLowerBpm = text(mp4::mp4_freeform_ident("bpm"), "7");
const Item kMood = text(FreeformIdent{"org.example", "Mood"}, "calm");
const Item kColonMean = text(FreeformIdent{"a:b", "c"}, "kept");
const Item kComposer = text(fourcc("\xA9wrt"), "W");
const Item kCover{fourcc("covr"), {mp4::Picture{mp4::PictureFormat::png, {1, 2}}}, {}};
const Item kKeywords = text(fourcc("keyw"), "podcast");
const Item kRate = text(fourcc("rate"), "204");
const Item kOdd{fourcc("\xA9too"), {}, {0, 0, 0, 9, 't', 'o', 'o', 'l', 0}};

const mp4::ItemList kRead{
    {kTitle, kArtists, kTempo, kBpm, kMood, kColonMean, kComposer, kCover, kKeywords, kRate, kLowerBpm, kOdd}};

TEST(Mp4Mapping, GenericEditsKeepCarriedItemsInPlace) {
    // set-bpm on the generic road: both BPM items go, the others stay where
    // they were, each byte as read.
    const Item one_byte_tempo{fourcc("tmpo"), {mp4::SignedInt{90, 1}}, {}};
    mp4::ItemList read = kRead;
    read.items.push_back(one_byte_tempo);
    TaggedFile file{TagFormat::mp4_ilst, {mp4_to_generic(read)}};
    bpm_edit(90).generic(file, RoadRow{"m4a", Road::generic, &kMp4Row});
    ASSERT_EQ(file.tags.size(), 1u);
    EXPECT_EQ(generic_to_mp4(file.tags[0]).items,
              (std::vector<Item>{kTitle, kArtists, kMood, kColonMean, kComposer, kCover, kKeywords, kRate, kOdd,
                                 Item{fourcc("tmpo"), {mp4::SignedInt{90, 2}}, {}},
                                 text(mp4::mp4_freeform_ident("BPM"), "90")}));
}

}  // namespace
}  // namespace tw
