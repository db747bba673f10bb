// The commands' edits on an MPEG file's tags beside the one edited: its APE
// tag kept in step, its ID3v1 record following the genre.
#include <gtest/gtest.h>

#include "commands/commands.h"
#include "containers/end_tags/end_tags.h"
#include "containers/mpeg/mpeg_file.h"
#include "containers/mpeg/mpeg_row.h"
#include "edit/plan_edit.h"
#include "support/ape_bytes.h"
#include "support/ape_items.h"
#include "support/id3v1_bytes.h"
#include "support/mpeg_tags.h"
#include "support/source_bytes.h"
#include "tags/ape_tag.h"
#include "tags/id3v1.h"

namespace tw {
namespace {

using namespace tw::testing;

Bytes id3v1_record(std::string_view title, std::uint8_t genre) {
    return testing::id3v1_record({{id3v1_at::title, title}}, genre);
}

const RoadRow kGenericMpeg{"mp1", Road::generic, &kMpegRow};

// An MPEG file's APE tag keeps showing what the edited ID3v2 tag holds where
// it held the field; an APE tag without the field is kept byte for byte.
TEST(GenericSave, AnApeTagBesideTheId3v2TagIsKeptInStep) {
    const RoadRow mp3{"mp3", Road::mpeg_id3v2, &kMpegRow};
    const Bytes with_bpm = ape_tag(
        {ApeItem{"BPM", ApeItem::Kind::text, false, B("88")}, ApeItem{"Title", ApeItem::Kind::text, false, B("T")}});
    const Bytes without = ape_tag({ApeItem{"Title", ApeItem::Kind::text, false, B("T")}});
    struct Case {
        const char* name;
        EditRequest request;
        const Bytes& ape;
        std::vector<std::pair<std::string, std::string>> items;  // of the APE tag after the save
    };
    const std::vector<Case> cases = {
        {"bpm", bpm_edit(120), with_bpm, {{"Title", "T"}, {"BPM", "120"}}},
        {"bpm clear", bpm_edit(std::nullopt), with_bpm, {{"Title", "T"}}},
        {"bpm, no field", bpm_edit(120), without, {{"Title", "T"}}},
        {"rating, no field", rating_edit(4), without, {{"Title", "T"}}},
    };
    for (const Case& c : cases) {
        const Bytes file = mpeg_audio() + c.ape;
        MemorySource source(file);
        auto planned = plan_edit(source, mp3, c.request);
        ASSERT_TRUE(planned) << c.name << ": " << planned.error().render();
        const Bytes out = read_all(*planned);
        auto mpeg = read_mpeg_file(MemorySource(out));
        ASSERT_TRUE(mpeg && mpeg->end_tags.ape) << c.name;
        if (&c.ape == &without) {
            EXPECT_EQ(*mpeg->end_tags.ape, without) << c.name;
        }
        auto parsed = parse_ape_tag(*mpeg->end_tags.ape);
        ASSERT_TRUE(parsed) << c.name;
        std::vector<std::pair<std::string, std::string>> items;
        for (const ApeItem& item : parsed->items)
            items.emplace_back(item.key, std::string(item.value.begin(), item.value.end()));
        EXPECT_EQ(items, c.items) << c.name;
        // The value is in an ID3v2 tag made in front of the audio.
        if (c.name == std::string("bpm")) {
            auto leading = read_leading_id3v2(MemorySource(out));
            ASSERT_TRUE(leading && *leading) << c.name;
        }
    }
}

// set-genre on an MPEG file whose ID3v1 record stands beside another tag: the
// record takes the genre's number when the list names the genre, else no
// genre (255); every other byte of it stays.
TEST(GenericSave, TheId3v1RecordBesideTheEditedTagFollowsTheGenre) {
    Bytes v1 = id3v1_record("V1", 17);
    v1[97] = 'x';  // a comment byte, kept as it was
    const Bytes ape = ape_tag({ApeItem{"Genre", ApeItem::Kind::text, false, B("Ape genre")}});
    struct Case {
        std::optional<std::string> genre;
        std::uint8_t byte;
    };
    const std::vector<Case> cases = {{"Jazz", 8}, {"Rock ’n’ Roll", 78}, {"jazz", 255},
                                     {"17", 255}, {"Deep House", 255},   {std::nullopt, 255}};
    for (const Bytes& front : {id3v2_tag({as_read("TCON", text_body("Rock"))}), Bytes{}}) {
        // With the ID3v2 tag, that is the edited one; without, a new ID3v2 tag.
        const Bytes file = front + mpeg_audio() + ape + v1;
        for (const auto& c : cases) {
            MemorySource source(file);
            auto planned = plan_edit(source, kGenericMpeg, genre_edit(c.genre));
            ASSERT_TRUE(planned) << planned.error().render();
            const Bytes out = read_all(*planned);
            Bytes want = v1;
            want[127] = c.byte;
            ASSERT_GE(out.size(), 128u);
            EXPECT_EQ(Bytes(out.end() - 128, out.end()), want)
                << c.genre.value_or("(clear)") << ", front " << front.size();
        }
    }
}

}  // namespace
}  // namespace tw
