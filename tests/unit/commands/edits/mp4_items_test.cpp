// The commands' edits of an MP4 item list: which items each replaces and
// which it leaves.
#include <gtest/gtest.h>

#include <functional>

#include "commands/commands.h"
#include "tags/mp4/item_list.h"
#include "tags/mp4/tempo.h"

namespace tw::mp4 {
namespace {

const Identity kBpm = mp4_freeform_ident("BPM");

Item text_item(Identity id, std::string text) { return Item{std::move(id), {Utf8Text{std::move(text)}}, {}}; }

TEST(Mp4CommandRules, ReplaceTheirItemsAndLeaveTheRest) {
    const Item a = text_item(fourcc("\xA9nam"), "A"), b = text_item(fourcc("keyw"), "B");
    const Item old_tempo{kTempo, {SignedInt{99}}, {}};
    auto tempo = [](std::int32_t v) { return Item{kTempo, {SignedInt{v, 2}}, {}}; };
    const Item lower_bpm = text_item(mp4_freeform_ident("Bpm"), "1"),
               other_mean = text_item(FreeformIdent{"org", "BPM"}, "2");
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
        {"bpm: every old tempo and BPM item goes, the new pair ends the list",
         bpm(120),
         {old_tempo, a, text_item(kBpm, "99"), b, old_tempo, lower_bpm, other_mean},
         {a, b, lower_bpm, other_mean, tempo(120), text_item(kBpm, "120")}},
        {"the largest tempo of two bytes", bpm(32767), {}, {tempo(32767), text_item(kBpm, "32767")}},
        {"a bpm above it has no tempo, an old one goes", bpm(32768), {old_tempo}, {text_item(kBpm, "32768")}},
        {"nor has the largest bpm", bpm(4294967295u), {}, {text_item(kBpm, "4294967295")}},
        {"bpm cleared", bpm(std::nullopt), {a, old_tempo, text_item(kBpm, "99")}, {a}},
        {"rating",
         rate(4),
         {rating, a, lower_rating, text_item(mp4_freeform_ident("RATING"), "51")},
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
