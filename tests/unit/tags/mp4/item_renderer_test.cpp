// MP4 items rendered: the data atom layout of each value kind, freeform items,
// the item list, and the values that cannot be written.
#include <gtest/gtest.h>

#include "core/byte_writer.h"
#include "support/mp4_bytes.h"
#include "tags/mp4/item_list.h"
#include "tags/mp4/item_renderer.h"
#include "tags/mp4/tempo.h"

namespace tw::mp4 {
namespace {

using namespace tw::testing;

Bytes label(std::string_view name, std::string_view text) { return atom(name, be32(0) + to_bytes(text)); }

const Identity kBpm = mp4_freeform_ident("BPM");

Item text_item(Identity id, std::string text) { return Item{std::move(id), {Utf8Text{std::move(text)}}, {}}; }

TEST(Mp4ItemLayout, EachValueKindHasItsCodeAndPayload) {
    struct Case {
        const char* what;
        DataValue value;
        std::uint32_t code;
        Bytes payload;
    };
    const Case cases[] = {
        {"utf-8 text", Utf8Text{"Caf\xC3\xA9"}, 1, L("Caf\xC3\xA9")},
        {"utf-16 text", Utf16Text{"A\xE2\x99\xAA"}, 2, L("\0A\x26\x6A")},
        {"signed 120", SignedInt{120}, 21, L("\0\0\0\x78")},
        {"signed -2", SignedInt{-2}, 21, L("\xFF\xFF\xFF\xFE")},
        {"signed 128 in two bytes", SignedInt{128, 2}, 21, L("\0\x80")},
        {"signed -1 in one byte", SignedInt{-1, 1}, 21, L("\xFF")},
        {"unsigned 0 in one byte", UnsignedInt{0}, 22, L("\0")},
        {"unsigned 255 in one byte", UnsignedInt{255}, 22, L("\xFF")},
        {"unsigned 256 in two", UnsignedInt{256}, 22, L("\x01\0")},
        {"unsigned 65536 needs three, takes four", UnsignedInt{65536}, 22, L("\0\x01\0\0")},
        {"boolean", Boolean{true}, 21, L("\0\0\0\x01")},
        {"jpeg", Picture{PictureFormat::jpeg, L("J")}, 13, L("J")},
        {"png", Picture{PictureFormat::png, L("P")}, 14, L("P")},
        {"gif", Picture{PictureFormat::gif, L("G")}, 12, L("G")},
        {"bmp", Picture{PictureFormat::bmp, L("B")}, 27, L("B")},
        {"picture without a format", Picture{PictureFormat::unspecified, L("?")}, 0, L("?")},
        {"other", OtherData{0xABCDEF, L("xyz")}, 0xABCDEF, L("xyz")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto rendered = render_item(Item{fourcc("test"), {c.value}, {}});
        ASSERT_TRUE(rendered) << rendered.error().message;
        EXPECT_EQ(*rendered, atom("test", data_atom(c.code, c.payload)));
    }
}

TEST(Mp4ItemLayout, FreeformItemCarriesMeanAndName) {
    auto rendered = render_item(text_item(kBpm, "140"));
    ASSERT_TRUE(rendered);
    const Bytes name =
        L("\0\0\0\x0F"
          "name\0\0\0\0BPM");
    EXPECT_EQ(*rendered, atom("----", label("mean", "com.apple.iTunes") + name + data_atom(1, L("140"))));
}

TEST(Mp4ItemLayout, EmptyListRendersToNothingAndOthersToOneIlst) {
    EXPECT_EQ(*render_item_list(ItemList{}), Bytes{});
    ItemList two{{text_item(fourcc("\xA9nam"), "T"), Item{kTempo, {SignedInt{1}}, {}}}};
    EXPECT_EQ(*render_item_list(two),
              atom("ilst", atom("\xA9nam", data_atom(1, L("T"))) + atom("tmpo", data_atom(21, L("\0\0\0\x01")))));
}

TEST(Mp4ItemLayout, RefusesValuesItCannotWrite) {
    const std::pair<DataValue, const char*> cases[] = {
        {OtherData{0x1000000, {}}, "Mp4: \"Attempted to write a code that cannot fit in 24 bits\""},
        {Picture{PictureFormat::tiff, L("II*")}, "Mp4: \"Attempted to write an unsupported picture format\""},
        {SignedInt{32768, 2}, "Mp4: \"Attempted to write an integer that does not fit its width\""},
        {SignedInt{-129, 1}, "Mp4: \"Attempted to write an integer that does not fit its width\""},
        {SignedInt{1, 3}, "Mp4: \"Attempted to write an integer that does not fit its width\""},
    };
    for (const auto& [value, message] : cases) {
        ItemList list{{Item{fourcc("covr"), {value}, {}}}};
        auto rendered = render_item_list(list);
        ASSERT_FALSE(rendered);
        EXPECT_EQ(rendered.error().message, message);
    }
}

}  // namespace
}  // namespace tw::mp4
