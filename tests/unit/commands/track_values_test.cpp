// Which field of each tag format `get` reads a value from, and which tag of a
// file wins.
#include <gtest/gtest.h>

#include "commands/track_values.h"
#include "commands/value_fields.h"
#include "containers/ape_family/ape_family_rows.h"
#include "containers/flac/flac_row.h"
#include "containers/mpeg/mpeg_row.h"
#include "containers/ogg/ogg_rows.h"
#include "containers/riff/riff_rows.h"
#include "generic/ape_mapping.h"
#include "generic/id3v2_mapping.h"
#include "generic/mp4_mapping.h"
#include "generic/vorbis_mapping.h"
#include "support/ape_bytes.h"
#include "support/id3v2_bytes.h"
#include "tags/id3v2/reader.h"

namespace tw {

// Found by the test framework beside the types they print.
static void PrintTo(const StarRating& r, std::ostream* os) { *os << int(r.stars) << " stars (" << int(r.raw) << ")"; }
static void PrintTo(const TrackValues& v, std::ostream* os) {
    *os << "rating " << ::testing::PrintToString(v.rating) << ", tags " << ::testing::PrintToString(v.tags) << ", bpm "
        << ::testing::PrintToString(v.bpm) << ", genre " << ::testing::PrintToString(v.genre);
}

namespace {

using namespace tw::testing;

GenericTag id3v2_of(const Bytes& whole_tag) { return id3v2_to_generic(id3v2::parse_tag(whole_tag).value().tag); }

Bytes popm(std::string_view owner, std::uint8_t rating, const Bytes& counter = {}) {
    return frame24("POPM", B(owner) + Bytes{0, rating} + counter);
}

TrackValues values(std::optional<StarRating> rating, std::optional<std::string> tags, std::optional<std::uint32_t> bpm,
                   std::optional<std::string> genre) {
    return TrackValues{rating, std::move(tags), bpm, std::move(genre)};
}

TEST(TrackValues, Id3v2PrefersOurFieldsThenOtherSpellingsThenOtherPlayers) {
    const std::string own = CORVID_POPM_OWNER;
    struct Case {
        const char* name;
        Bytes tag;
        TrackValues want;
    };
    const std::vector<Case> cases = {
        {"as set-rating and set-tags write on the MPEG road",
         id3v24_tag({popm("Windows Media Player 9 Series", 204, Bytes{0, 0, 0, 9}), popm(own, 204),
                     frame24("TXXX", user_text_body("RATING", "204")), frame24("TXXX", user_text_body("TAGS", "a; b")),
                     frame24("TBPM", text_body("128")), frame24("TCON", text_body("Deep House"))}),
         values(StarRating{4, 204}, "a; b", 128, "Deep House")},
        {"another player's POPM alone, on the five-step scale",
         id3v24_tag({popm("Windows Media Player 9 Series", 196)}), values(StarRating{4, 196}, {}, {}, {})},
        {"a POPM of another owner rated 0 is no rating", id3v24_tag({popm("player@example.org", 0, Bytes{0, 0, 0, 7})}),
         values({}, {}, {}, {})},
        {"our TXXX before another player's POPM",
         id3v24_tag({popm("player@example.org", 255), frame24("TXXX", user_text_body("RATING", "102"))}),
         values(StarRating{2, 102}, {}, {}, {})},
        {"TXXX RATING in that letter case first, another case after",
         id3v24_tag({frame24("TXXX", user_text_body("rating", "3")), frame24("TXXX", user_text_body("RATING", "153"))}),
         values(StarRating{3, 153}, {}, {}, {})},
        {"a lower-case TXXX rating alone holds a star count",
         id3v24_tag({frame24("TXXX", user_text_body("rating", "2"))}), values(StarRating{2, 2}, {}, {}, {})},
        {"the generic road's iTunes keyword list; decimals; a numbered genre",
         id3v24_tag({frame24("TXXX", user_text_body("----:com.apple.iTunes:TAGS", "x; Vinyl")),
                     frame24("TBPM", text_body("120.5")), frame24("TCON", text_body("(17)"))}),
         values({}, "x; Vinyl", 121, "Rock")},
        {"TAGS before the iTunes name; a keyword list of two values joined and normalised",
         id3v24_tag({frame24("TXXX", user_text_body("----:com.apple.iTunes:TAGS", "old")),
                     frame24("TXXX", Bytes{3} + B("TAGS") + Bytes{0} + B("a,b") + Bytes{0} + B(" c"))}),
         values({}, "a; b; c", {}, {})},
        {"cleared spellings read when the written field is absent",
         id3v24_tag({frame24("TXXX", user_text_body("BPM", "90")), frame24("TXXX", user_text_body("GENRE", "Dub")),
                     frame24("TXXX", user_text_body("KEYWORDS", "k"))}),
         values({}, "k", 90, "Dub")},
        {"a BPM that reads as none gives way to the next field; TKWD is no keyword list",
         id3v24_tag({frame24("TBPM", text_body("fast")), frame24("TXXX", user_text_body("BPM", "99")),
                     frame24("TKWD", text_body("podcast"))}),
         values({}, {}, 99, {})},
        {"ID3v2.3 genre reference with a refinement", id3v2_tag(3, 0, frame23("TCON", Bytes{0} + B("(31)Eurotrance"))),
         values({}, {}, {}, "Eurotrance")},
    };
    for (const auto& c : cases) EXPECT_EQ(id3v2_values(id3v2_of(c.tag), own), c.want) << c.name;
}

TEST(TrackValues, Mp4ItemsByTheirExactIdentities) {
    auto freeform = [](std::string_view name, std::string text) {
        return mp4::Item{mp4::mp4_freeform_ident(name), {mp4::Utf8Text{std::move(text)}}, {}};
    };
    auto coded = [](const char(&code)[5], mp4::DataValue value) {
        return mp4::Item{mp4::fourcc(code), {std::move(value)}, {}};
    };
    struct Case {
        const char* name;
        mp4::ItemList list;
        TrackValues want;
    };
    const std::vector<Case> cases = {
        {"as the MP4 road writes",
         {{coded("rate", mp4::Utf8Text{"204"}), freeform("RATING", "204"), coded("tmpo", mp4::SignedInt{128, 2}),
           freeform("BPM", "128"), coded("\xA9gen", mp4::Utf8Text{"Deep House"}), freeform("TAGS", "a; b")}},
         values(StarRating{4, 204}, "a; b", 128, "Deep House")},
        {"tmpo alone, as another tagger writes it", {{coded("tmpo", mp4::SignedInt{140, 2})}}, values({}, {}, 140, {})},
        {"the freeform BPM above tmpo's range, with decimals",
         {{freeform("BPM", "40000.5")}},
         values({}, {}, 40001, {})},
        {"another letter case or mean is not the command's item",
         {{freeform("Bpm", "99"), mp4::Item{mp4::FreeformIdent{"org.example", "BPM"}, {mp4::Utf8Text{"98"}}, {}},
           freeform("rating", "51")}},
         values({}, {}, {}, {})},
        {"cleared keyword items read after TAGS",
         {{freeform("KEYWORDS", "k"), freeform("TAG", "t")}},
         values({}, "t", {}, {})},
    };
    for (const auto& c : cases) EXPECT_EQ(mp4_values(mp4_to_generic(c.list)), c.want) << c.name;
}

TEST(TrackValues, CommentsApeInfoAndId3v1ByName) {
    auto comments = [](std::vector<VorbisField> fields) {
        return vorbis_to_generic(VorbisComments{"vendor", std::move(fields), {}});
    };
    auto tag_of = [](TagFormat format, std::vector<GenericItem> items) {
        GenericTag tag(format);
        tag.items() = std::move(items);
        return tag;
    };
    const VorbisComments both{"v", {{"TAGS", "plain"}, {"----:com.apple.iTunes:TAGS", "itunes"}}, {}};
    struct Case {
        const char* name;
        GenericTag tag;
        const ContainerRow* container;
        TrackValues want;
    };
    const std::vector<Case> cases = {
        {"FLAC comments, names in any letter case",
         comments({{"rating", "204"}, {"Bpm", "97.99"}, {"genre", "Jazz"}, {"Tags", "Vinyl"}}), &kFlacRow,
         values(StarRating{4, 204}, "Vinyl", 98, "Jazz")},
        {"FLAC reads TAGS first", vorbis_to_generic(both), &kFlacRow, values({}, "plain", {}, {})},
        {"Speex reads the iTunes name it writes first", vorbis_to_generic(both), &kSpeexRow,
         values({}, "itunes", {}, {})},
        {"several TAGS fields make one list", comments({{"TAGS", "a"}, {"TAGS", "b"}}), &kVorbisRow,
         values({}, "a; b", {}, {})},
        {"APE items as set-rating and set-bpm write them",
         tag_of(TagFormat::ape, {{std::string("----:com.apple.iTunes:RATING"), TextValue{"153"}},
                                 {std::string("bpm"), TextValue{"60"}},
                                 {NamedKey::genre, TextValue{"Chamber"}}}),
         &kWavPackRow, values(StarRating{3, 153}, {}, 60, "Chamber")},
        {"APE items as another tagger writes them, a read-only one among them",
         ape_to_generic(ape_text_tag({{"BPM", "97.99"}, {"GENRE", "Dub", true}, {"Tags", "x"}})).value(), &kApeRow,
         values({}, "x", 98, "Dub")},
        {"RIFF INFO",
         tag_of(TagFormat::riff_info, {{NamedKey::rating, TextValue{"51"}}, {NamedKey::genre, TextValue{"Dub"}}}),
         &kWavRow, values(StarRating{1, 51}, {}, {}, "Dub")},
        {"an ID3v1 genre byte with a name", tag_of(TagFormat::id3v1, {{NamedKey::genre, TextValue{"Rock"}}}), &kMpegRow,
         values({}, {}, {}, "Rock")},
        {"an ID3v1 genre byte without one", tag_of(TagFormat::id3v1, {{NamedKey::genre, TextValue{"200"}}}), &kMpegRow,
         values({}, {}, {}, {})},
    };
    for (const auto& c : cases) EXPECT_EQ(named_field_values(c.tag, *c.container), c.want) << c.name;
}

TEST(TrackValues, TheContainersOwnTagFirstThenTheOthersInFileOrder) {
    auto tag_of = [](TagFormat format, std::vector<GenericItem> items) {
        GenericTag tag(format);
        tag.items() = std::move(items);
        return tag;
    };
    const TaggedFile mpeg{
        TagFormat::id3v2,
        {tag_of(TagFormat::ape, {{std::string("BPM"), TextValue{"60"}}, {NamedKey::genre, TextValue{"Dub"}}}),
         tag_of(TagFormat::id3v2, {{NamedKey::genre, TextValue{"Jazz"}}}),
         tag_of(TagFormat::id3v1, {{NamedKey::genre, TextValue{"Rock"}}})}};
    EXPECT_EQ(file_values(mpeg, kMpegRow, CORVID_POPM_OWNER), values({}, {}, 60, "Jazz"));
    const TaggedFile wav{
        TagFormat::id3v2,
        {tag_of(TagFormat::riff_info, {{NamedKey::rating, TextValue{"51"}}, {NamedKey::genre, TextValue{"Dub"}}}),
         tag_of(TagFormat::id3v2, {{NamedKey::integer_bpm, TextValue{"128"}}})}};
    EXPECT_EQ(file_values(wav, kWavRow, CORVID_POPM_OWNER), values(StarRating{1, 51}, {}, 128, "Dub"));
}

}  // namespace
}  // namespace tw
