// MP4 items on bytes in memory: the data atom layout of each value kind, the
// reading of unusual items, the numeric genre, and the item writers.
#include <gtest/gtest.h>

#include <functional>

#include "commands/commands.h"
#include "core/byte_writer.h"
#include "support/mp4_bytes.h"
#include "tags/mp4/item_list.h"
#include "tags/mp4/item_parser.h"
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
    const Bytes name = L("\0\0\0\x0F" "name\0\0\0\0BPM");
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

TEST(Mp4ItemReading, KeepsEveryItemAndWritesItBack) {
    // Items a tagger may leave: several values, a freeform item without
    // data, and layouts the model cannot hold (written back byte for byte).
    const Bytes exact = atom("\xA9" "ART", data_atom(1, L("A")) + data_atom(1, L("B"))) +
                        atom("----", label("mean", "org.example") + label("name", "empty")) +
                        atom("covr", data_atom(14, L("\x89PNG")) + data_atom(13, L("\xFF\xD8")));
    const Bytes odd = atom("\xA9" "alb", data_atom(1, L("x"), 0x0409)) +                       // a locale
                      atom("trkn", data_atom(0, L("\0\0\0\x03\0\x09\0\0")) + atom("itif", L("?"))) +  // an extra atom
                      atom("----", label("name", "NoMean") + data_atom(1, L("v"))) +               // no mean
                      atom("\xA9too", L("\0\0\0\x09" "data\0"));                              // a damaged data atom
    ItemList list = parse_item_list(exact + odd);
    ASSERT_EQ(list.items.size(), 7u);
    EXPECT_EQ(list.items[0].values, (std::vector<DataValue>{Utf8Text{"A"}, Utf8Text{"B"}}));
    EXPECT_EQ(list.items[1].identity, (Identity{FreeformIdent{"org.example", "empty"}}));
    EXPECT_EQ(list.items[2].values[0], (DataValue{Picture{PictureFormat::png, L("\x89PNG")}}));
    for (std::size_t i = 3; i < 7; ++i) EXPECT_FALSE(list.items[i].verbatim.empty()) << i;
    EXPECT_EQ(list.items[3].identity, (Identity{fourcc("\xA9" "alb")}));
    EXPECT_EQ(*render_item_list(list), atom("ilst", exact + odd));
}

TEST(Mp4ItemReading, EveryDataAtomIsWrittenBackAsRead) {
    // The widths taggers use for flags and small numbers (one byte for
    // "cpil" or "stik", two for "tmpo"), and widths no kind of ours writes.
    const Bytes stored = atom("cpil", data_atom(21, L("\x01"))) + atom("stik", data_atom(21, L("\x02"))) +
                         atom("tmpo", data_atom(21, L("\0\x80"))) + atom("rtng", data_atom(21, L("\xFF\xFE"))) +
                         atom("geID", data_atom(21, L("\0\0\0\x07"))) + atom("odd3", data_atom(21, L("\x01\0\0"))) +
                         atom("plID", data_atom(21, L("\0\0\0\0\0\0\0\x07"))) + atom("cmID", data_atom(22, L("\x01\0\0"))) +
                         atom("akID", data_atom(22, L("\0\x05"))) + atom("sfID", data_atom(22, L("\x05"))) +
                         atom("covr", data_atom(0, L("?"))) + atom("\xA9nam", data_atom(1, L("T")));
    const ItemList list = parse_item_list(stored);
    EXPECT_EQ(*render_item_list(list), atom("ilst", stored));
    // Integers in the widths of the signed kind are read as numbers.
    EXPECT_EQ(list.items[0].values, (std::vector<DataValue>{SignedInt{1, 1}}));
    EXPECT_EQ(list.items[2].values, (std::vector<DataValue>{SignedInt{128, 2}}));
    EXPECT_EQ(list.items[3].values, (std::vector<DataValue>{SignedInt{-2, 2}}));
    EXPECT_EQ(list.items[4].values, (std::vector<DataValue>{SignedInt{7, 4}}));
}

TEST(Mp4ItemReading, SkipsATailThatIsNoItem) {
    const Bytes item = atom("\xA9nam", data_atom(1, L("T")));
    ItemList list = parse_item_list(item + L("\0\0\x10\0junk"));
    ASSERT_EQ(list.items.size(), 1u);
}

TEST(Mp4ItemReading, NumericGenreBecomesGenreText) {
    struct Case {
        const char* what;
        Bytes gnre_data;
        std::vector<DataValue> values;  // of the "©gen" item; empty: no item
    };
    const Case cases[] = {
        {"code 18 is Rock", data_atom(0, L("\0\x12")), {Utf8Text{"Rock"}}},
        {"code 1 is the first name, 192 the last", data_atom(0, L("\0\x01")) + data_atom(0, L("\0\xC0")),
         {Utf8Text{"Blues"}, Utf8Text{"Psybient"}}},
        {"codes 0 and 193 and short values are dropped", data_atom(0, L("\0\0")) + data_atom(0, L("\0\xC1")) + data_atom(0, L("\x05")),
         {}},
        {"a bad value beside a good one", data_atom(0, L("\0\xC1")) + data_atom(0, L("\0\x09")), {Utf8Text{"Jazz"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ItemList list = parse_item_list(atom("\xA9nam", data_atom(1, L("T"))) + atom("gnre", c.gnre_data) +
                                        atom("\xA9" "ART", data_atom(1, L("A"))));
        std::vector<Identity> ids;
        for (const Item& i : list.items) ids.push_back(i.identity);
        if (c.values.empty()) {
            EXPECT_EQ(ids, (std::vector<Identity>{fourcc("\xA9nam"), fourcc("\xA9" "ART")}));
        } else {
            ASSERT_EQ(ids, (std::vector<Identity>{fourcc("\xA9nam"), fourcc("\xA9gen"), fourcc("\xA9" "ART")}));
            EXPECT_EQ(list.items[1].values, c.values);
        }
    }
}

TEST(Mp4ItemList, IdentitiesMatchByteForByte) {
    EXPECT_EQ(mp4_freeform_ident("BPM"), (Identity{FreeformIdent{"com.apple.iTunes", "BPM"}}));
    EXPECT_NE(mp4_freeform_ident("BPM"), mp4_freeform_ident("bpm"));
    EXPECT_NE(mp4_freeform_ident("BPM"), (Identity{FreeformIdent{"com.apple.itunes", "BPM"}}));
    EXPECT_NE((Identity{fourcc("----")}), (Identity{FreeformIdent{"", ""}}));
}

TEST(Mp4ItemList, RemovalKeepsTheOrderOfTheRest) {
    const Item a = text_item(fourcc("aaaa"), "A"), b = text_item(fourcc("bbbb"), "B"), c = text_item(fourcc("cccc"), "C");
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

TEST(Mp4CommandRules, ReplaceTheirItemsAndLeaveTheRest) {
    const Item a = text_item(fourcc("\xA9nam"), "A"), b = text_item(fourcc("keyw"), "B");
    const Item old_tempo{kTempo, {SignedInt{99}}, {}};
    auto tempo = [](std::int32_t v) { return Item{kTempo, {SignedInt{v, 2}}, {}}; };
    const Item lower_bpm = text_item(mp4_freeform_ident("Bpm"), "1"), other_mean = text_item(FreeformIdent{"org", "BPM"}, "2");
    const Item rating = text_item(fourcc("rate"), "51"), lower_rating = text_item(mp4_freeform_ident("rating"), "3");
    const Item genre = text_item(fourcc("\xA9gen"), "Jazz");
    const Item tags = text_item(mp4_freeform_ident("TAGS"), "x"), tag = text_item(mp4_freeform_ident("TAG"), "y"),
               keywords = text_item(mp4_freeform_ident("KEYWORDS"), "z");
    auto bpm = [](std::optional<std::uint32_t> v) { return bpm_edit(v).mp4_items; };
    auto rate = [](std::uint8_t stars) { return rating_edit(stars).mp4_items; };
    auto gen = [](std::optional<std::string> g) { return genre_edit(g).mp4_items; };
    auto kw = [](std::optional<std::string> k) { return tags_edit(k).mp4_items; };

    struct Case {
        const char* what;
        std::function<void(ItemList&)> writer;
        std::vector<Item> before, after;
    };
    const Case cases[] = {
        {"bpm: every old tempo and BPM item goes, the new pair ends the list", bpm(120),
         {old_tempo, a, text_item(kBpm, "99"), b, old_tempo, lower_bpm, other_mean},
         {a, b, lower_bpm, other_mean, tempo(120), text_item(kBpm, "120")}},
        {"the largest tempo of two bytes", bpm(32767), {}, {tempo(32767), text_item(kBpm, "32767")}},
        {"a bpm above it has no tempo, an old one goes", bpm(32768), {old_tempo},
         {text_item(kBpm, "32768")}},
        {"nor has the largest bpm", bpm(4294967295u), {}, {text_item(kBpm, "4294967295")}},
        {"bpm cleared", bpm(std::nullopt), {a, old_tempo, text_item(kBpm, "99")}, {a}},
        {"rating", rate(4), {rating, a, lower_rating, text_item(mp4_freeform_ident("RATING"), "51")},
         {a, lower_rating, text_item(fourcc("rate"), "204"), text_item(mp4_freeform_ident("RATING"), "204")}},
        {"rating 0 only clears", rate(0), {rating, a}, {a}},
        {"genre", gen("Deep House"), {genre, a, genre}, {a, text_item(fourcc("\xA9gen"), "Deep House")}},
        {"no genre on an empty list", gen(std::nullopt), {}, {}},
        {"tags keep keyw", kw("a; b"), {tags, b, tag, keywords}, {b, text_item(mp4_freeform_ident("TAGS"), "a; b")}},
        {"tags cleared", kw(std::nullopt), {a, keywords}, {a}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ItemList list{c.before};
        c.writer(list);
        EXPECT_EQ(list.items, c.after);
    }
}

}  // namespace
}  // namespace tw::mp4
