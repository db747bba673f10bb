// MP4 items read from bytes in memory: unusual items kept and written back as
// read, a tail that is no item, the numeric genre.
#include <gtest/gtest.h>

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

TEST(Mp4ItemReading, KeepsEveryItemAndWritesItBack) {
    // Items a tagger may leave: several values, a freeform item without
    // data, and layouts the model cannot hold (written back byte for byte).
    const Bytes exact = atom(
                            "\xA9"
                            "ART",
                            data_atom(1, L("A")) + data_atom(1, L("B"))) +
                        atom("----", label("mean", "org.example") + label("name", "empty")) +
                        atom("covr", data_atom(14, L("\x89PNG")) + data_atom(13, L("\xFF\xD8")));
    const Bytes odd = atom(
                          "\xA9"
                          "alb",
                          data_atom(1, L("x"), 0x0409)) +                                             // a locale
                      atom("trkn", data_atom(0, L("\0\0\0\x03\0\x09\0\0")) + atom("itif", L("?"))) +  // an extra atom
                      atom("----", label("name", "NoMean") + data_atom(1, L("v"))) +                  // no mean
                      atom("\xA9too", L("\0\0\0\x09"
                                        "data\0"));  // a damaged data atom
    ItemList list = parse_item_list(exact + odd);
    ASSERT_EQ(list.items.size(), 7u);
    EXPECT_EQ(list.items[0].values, (std::vector<DataValue>{Utf8Text{"A"}, Utf8Text{"B"}}));
    EXPECT_EQ(list.items[1].identity, (Identity{FreeformIdent{"org.example", "empty"}}));
    EXPECT_EQ(list.items[2].values[0], (DataValue{Picture{PictureFormat::png, L("\x89PNG")}}));
    for (std::size_t i = 3; i < 7; ++i) EXPECT_FALSE(list.items[i].verbatim.empty()) << i;
    EXPECT_EQ(list.items[3].identity, (Identity{fourcc("\xA9"
                                                       "alb")}));
    EXPECT_EQ(*render_item_list(list), atom("ilst", exact + odd));
}

TEST(Mp4ItemReading, EveryDataAtomIsWrittenBackAsRead) {
    // The widths taggers use for flags and small numbers (one byte for
    // "cpil" or "stik", two for "tmpo"), and widths no kind of ours writes.
    const Bytes stored = atom("cpil", data_atom(21, L("\x01"))) + atom("stik", data_atom(21, L("\x02"))) +
                         atom("tmpo", data_atom(21, L("\0\x80"))) + atom("rtng", data_atom(21, L("\xFF\xFE"))) +
                         atom("geID", data_atom(21, L("\0\0\0\x07"))) + atom("odd3", data_atom(21, L("\x01\0\0"))) +
                         atom("plID", data_atom(21, L("\0\0\0\0\0\0\0\x07"))) +
                         atom("cmID", data_atom(22, L("\x01\0\0"))) + atom("akID", data_atom(22, L("\0\x05"))) +
                         atom("sfID", data_atom(22, L("\x05"))) + atom("covr", data_atom(0, L("?"))) +
                         atom("\xA9nam", data_atom(1, L("T")));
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
        {"code 1 is the first name, 192 the last",
         data_atom(0, L("\0\x01")) + data_atom(0, L("\0\xC0")),
         {Utf8Text{"Blues"}, Utf8Text{"Psybient"}}},
        {"codes 0 and 193 and short values are dropped",
         data_atom(0, L("\0\0")) + data_atom(0, L("\0\xC1")) + data_atom(0, L("\x05")),
         {}},
        {"a bad value beside a good one", data_atom(0, L("\0\xC1")) + data_atom(0, L("\0\x09")), {Utf8Text{"Jazz"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ItemList list = parse_item_list(atom("\xA9nam", data_atom(1, L("T"))) + atom("gnre", c.gnre_data) +
                                        atom("\xA9"
                                             "ART",
                                             data_atom(1, L("A"))));
        std::vector<Identity> ids;
        for (const Item& i : list.items) ids.push_back(i.identity);
        if (c.values.empty()) {
            EXPECT_EQ(ids, (std::vector<Identity>{fourcc("\xA9nam"), fourcc("\xA9"
                                                                            "ART")}));
        } else {
            ASSERT_EQ(ids, (std::vector<Identity>{fourcc("\xA9nam"), fourcc("\xA9gen"),
                                                  fourcc("\xA9"
                                                         "ART")}));
            EXPECT_EQ(list.items[1].values, c.values);
        }
    }
}

}  // namespace
}  // namespace tw::mp4
