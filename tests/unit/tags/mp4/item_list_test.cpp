// MP4 item lists: identities, and removal that keeps the order of the rest.
#include <gtest/gtest.h>

#include "tags/mp4/item_list.h"

namespace tw::mp4 {
namespace {

Item text_item(Identity id, std::string text) { return Item{std::move(id), {Utf8Text{std::move(text)}}, {}}; }

TEST(Mp4ItemList, IdentitiesMatchByteForByte) {
    EXPECT_EQ(mp4_freeform_ident("BPM"), (Identity{FreeformIdent{"com.apple.iTunes", "BPM"}}));
    EXPECT_NE(mp4_freeform_ident("BPM"), mp4_freeform_ident("bpm"));
    EXPECT_NE(mp4_freeform_ident("BPM"), (Identity{FreeformIdent{"com.apple.itunes", "BPM"}}));
    EXPECT_NE((Identity{fourcc("----")}), (Identity{FreeformIdent{"", ""}}));
}

TEST(Mp4ItemList, RemovalKeepsTheOrderOfTheRest) {
    const Item a = text_item(fourcc("aaaa"), "A"), b = text_item(fourcc("bbbb"), "B"),
               c = text_item(fourcc("cccc"), "C");
    const Item x = text_item(fourcc("xxxx"), "X");
    ItemList list{{a, x, b, x, c}};
    remove_items(list, fourcc("xxxx"));
    EXPECT_EQ(list.items, (std::vector<Item>{a, b, c}));
    list = ItemList{{a, b, x, c}};
    remove_items(list, fourcc("xxxx"));
    EXPECT_EQ(list.items, (std::vector<Item>{a, b, c}));
    put_in(list, text_item(fourcc("aaaa"), "new"));
    EXPECT_EQ(list.items, (std::vector<Item>{b, c, text_item(fourcc("aaaa"), "new")}));
}

}  // namespace
}  // namespace tw::mp4
