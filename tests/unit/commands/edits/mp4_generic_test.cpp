// set-bpm on the generic road of an MP4 file: the items it does not edit
// keep their places and bytes.
#include <gtest/gtest.h>

#include "commands/commands.h"
#include "containers/mp4/mp4_row.h"
#include "edit/road_table.h"
#include "generic/mp4_mapping.h"
#include "support/mp4_items.h"

namespace tw {
namespace {

using mp4::fourcc;
using mp4::Item;

using namespace tw::testing;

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
