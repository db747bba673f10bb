// `get`: how stored values read back (the scales and forms other taggers
// use), which field of each tag format wins, and the track read under the
// edits' lock, never changed, and not read while a save waits to be finished.
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <thread>

#include "commands/commands.h"
#include "commands/read_scales.h"
#include "commands/track_values.h"
#include "commands/value_fields.h"
#include "disk/journal.h"
#include "disk/journal_format.h"
#include "generic/ape_mapping.h"
#include "generic/id3v2_mapping.h"
#include "generic/mp4_mapping.h"
#include "generic/vorbis_mapping.h"
#include "rewrite_test_io.h"
#include "support/ape_bytes.h"
#include "support/id3v2_bytes.h"
#include "tags/id3v2/reader.h"

namespace tw {

// Found by the test framework beside the types they print.
static void PrintTo(const StarRating& r, std::ostream* os) { *os << int(r.stars) << " stars (" << int(r.raw) << ")"; }
static void PrintTo(const TrackValues& v, std::ostream* os) {
    *os << "rating " << ::testing::PrintToString(v.rating) << ", tags " << ::testing::PrintToString(v.tags)
        << ", bpm " << ::testing::PrintToString(v.bpm) << ", genre " << ::testing::PrintToString(v.genre);
}

namespace {

using namespace tw::testing;

TEST(ReadScales, NumbersReadToTheNearestWhole) {
    const std::vector<std::pair<std::string_view, std::optional<std::uint32_t>>> cases = {
        {"128", 128},        {"+128", 128},        {"0128", 128},      {" 120 ", 120}, {"120.5", 121},
        {"120.49", 120},     {"97.99", 98},        {"5.", 5},          {".5", 1},      {"4294967295", 4294967295u},
        {"4294967295.5", {}}, {"4294967296", {}},  {"-5", {}},         {"1e3", {}},    {"12a", {}},
        {"1.2.3", {}},       {"", {}},             {".", {}},          {"+", {}},      {"120,5", {}},
    };
    for (const auto& [text, want] : cases) EXPECT_EQ(nearest_whole_number(text), want) << text;
}

TEST(ReadScales, RatingsOnEachScale) {
    using R = std::optional<StarRating>;
    // Another player's POPM byte, on the five-step scale.
    const std::vector<std::pair<std::uint8_t, R>> other = {
        {0, {}},          {1, StarRating{1, 1}},     {31, StarRating{1, 31}},   {32, StarRating{2, 32}},
        {64, StarRating{2, 64}}, {95, StarRating{2, 95}}, {96, StarRating{3, 96}}, {128, StarRating{3, 128}},
        {159, StarRating{3, 159}}, {160, StarRating{4, 160}}, {196, StarRating{4, 196}}, {223, StarRating{4, 223}},
        {224, StarRating{5, 224}}, {255, StarRating{5, 255}},
    };
    for (const auto& [byte, want] : other) EXPECT_EQ(rating_of_other_player(byte), want) << int(byte);
    // Our own fields: stars x 51, to the nearest star, one at least.
    const std::vector<std::pair<std::uint32_t, R>> own = {
        {0, {}}, {51, StarRating{1, 51}}, {102, StarRating{2, 102}}, {153, StarRating{3, 153}},
        {204, StarRating{4, 204}}, {255, StarRating{5, 255}}, {196, StarRating{4, 196}}, {10, StarRating{1, 10}},
        {256, {}},
    };
    for (const auto& [raw, want] : own) EXPECT_EQ(rating_of_own_raw(raw), want) << raw;
    // A rating held as text: our raw number, or a star count from 1 to 5.
    const std::vector<std::pair<std::string_view, R>> text = {
        {"204", StarRating{4, 204}}, {"3", StarRating{3, 3}}, {"5", StarRating{5, 5}}, {"6", StarRating{1, 6}},
        {"153.2", StarRating{3, 153}}, {"0", {}}, {"300", {}}, {"four", {}},
    };
    for (const auto& [value, want] : text) EXPECT_EQ(rating_of_text(value), want) << value;
}

TEST(ReadScales, GenresOfTcon) {
    const std::vector<std::pair<std::string_view, std::optional<std::string>>> cases = {
        {"17", "Rock"},
        {"(17)", "Rock"},
        {"(17)(18)", "Rock"},
        {"(31)Eurotrance", "Eurotrance"},
        {"(RX)", "Remix"},
        {"CR", "Cover"},
        {"((17) is a number", "(17) is a number"},
        {"Deep House", "Deep House"},
        {std::string_view("Jazz\0Rock", 9), "Jazz"},  // the first of several values
        {"200", "200"},                               // no name in the list: as stored
        {"(200)", "(200)"},
        {"(17", "(17"},
        {"017", "Rock"},
        {"", {}},
    };
    for (const auto& [text, want] : cases) EXPECT_EQ(genre_of_tcon(text), want) << text;
}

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
        {"a POPM of another owner rated 0 is no rating",
         id3v24_tag({popm("player@example.org", 0, Bytes{0, 0, 0, 7})}), values({}, {}, {}, {})},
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
        {"ID3v2.3 genre reference with a refinement",
         id3v2_tag(3, 0, frame23("TCON", Bytes{0} + B("(31)Eurotrance"))), values({}, {}, {}, "Eurotrance")},
    };
    for (const auto& c : cases) EXPECT_EQ(id3v2_values(id3v2_of(c.tag), own), c.want) << c.name;
}

TEST(TrackValues, Mp4ItemsByTheirExactIdentities) {
    auto freeform = [](std::string_view name, std::string text) {
        return mp4::Item{mp4::mp4_freeform_ident(name), {mp4::Utf8Text{std::move(text)}}, {}};
    };
    auto coded = [](const char (&code)[5], mp4::DataValue value) {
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
        {"the freeform BPM above tmpo's range, with decimals", {{freeform("BPM", "40000.5")}},
         values({}, {}, 40001, {})},
        {"another letter case or mean is not the command's item",
         {{freeform("Bpm", "99"), mp4::Item{mp4::FreeformIdent{"org.example", "BPM"}, {mp4::Utf8Text{"98"}}, {}},
           freeform("rating", "51")}},
         values({}, {}, {}, {})},
        {"cleared keyword items read after TAGS", {{freeform("KEYWORDS", "k"), freeform("TAG", "t")}},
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
        Container container;
        TrackValues want;
    };
    const std::vector<Case> cases = {
        {"FLAC comments, names in any letter case",
         comments({{"rating", "204"}, {"Bpm", "97.99"}, {"genre", "Jazz"}, {"Tags", "Vinyl"}}), Container::flac,
         values(StarRating{4, 204}, "Vinyl", 98, "Jazz")},
        {"FLAC reads TAGS first", vorbis_to_generic(both), Container::flac, values({}, "plain", {}, {})},
        {"Speex reads the iTunes name it writes first", vorbis_to_generic(both), Container::speex,
         values({}, "itunes", {}, {})},
        {"several TAGS fields make one list", comments({{"TAGS", "a"}, {"TAGS", "b"}}), Container::vorbis,
         values({}, "a; b", {}, {})},
        {"APE items as set-rating and set-bpm write them",
         tag_of(TagFormat::ape, {{std::string("----:com.apple.iTunes:RATING"), TextValue{"153"}},
                                 {std::string("bpm"), TextValue{"60"}},
                                 {NamedKey::genre, TextValue{"Chamber"}}}),
         Container::wavpack, values(StarRating{3, 153}, {}, 60, "Chamber")},
        {"APE items as another tagger writes them, a read-only one among them",
         ape_to_generic(ape_text_tag({{"BPM", "97.99"}, {"GENRE", "Dub", true}, {"Tags", "x"}})).value(),
         Container::ape, values({}, "x", 98, "Dub")},
        {"RIFF INFO", tag_of(TagFormat::riff_info, {{NamedKey::rating, TextValue{"51"}}, {NamedKey::genre, TextValue{"Dub"}}}),
         Container::wav, values(StarRating{1, 51}, {}, {}, "Dub")},
        {"an ID3v1 genre byte with a name",
         tag_of(TagFormat::id3v1, {{NamedKey::genre, TextValue{"Rock"}}}), Container::mpeg, values({}, {}, {}, "Rock")},
        {"an ID3v1 genre byte without one",
         tag_of(TagFormat::id3v1, {{NamedKey::genre, TextValue{"200"}}}), Container::mpeg, values({}, {}, {}, {})},
    };
    for (const auto& c : cases) EXPECT_EQ(named_field_values(c.tag, c.container), c.want) << c.name;
}

TEST(TrackValues, TheContainersOwnTagFirstThenTheOthersInFileOrder) {
    auto tag_of = [](TagFormat format, std::vector<GenericItem> items) {
        GenericTag tag(format);
        tag.items() = std::move(items);
        return tag;
    };
    const TaggedFile mpeg{Container::mpeg,
                          {tag_of(TagFormat::ape, {{std::string("BPM"), TextValue{"60"}}, {NamedKey::genre, TextValue{"Dub"}}}),
                           tag_of(TagFormat::id3v2, {{NamedKey::genre, TextValue{"Jazz"}}}),
                           tag_of(TagFormat::id3v1, {{NamedKey::genre, TextValue{"Rock"}}})}};
    EXPECT_EQ(file_values(mpeg, CORVID_POPM_OWNER), values({}, {}, 60, "Jazz"));
    const TaggedFile wav{Container::wav,
                         {tag_of(TagFormat::riff_info, {{NamedKey::rating, TextValue{"51"}}, {NamedKey::genre, TextValue{"Dub"}}}),
                          tag_of(TagFormat::id3v2, {{NamedKey::integer_bpm, TextValue{"128"}}})}};
    EXPECT_EQ(file_values(wav, CORVID_POPM_OWNER), values(StarRating{1, 51}, {}, 128, "Dub"));
}

// A copy of a tagged MP3 in a scratch folder.
struct TrackCopy {
    ScratchFolder folder;
    std::string path = folder.file("a.mp3");
    TrackCopy() {
        const auto fixture = std::filesystem::path(__FILE__).parent_path().parent_path() / "fixtures/mpeg/id3v24.mp3";
        write_file(path, read_file(fixture.string()));
    }
};

std::int64_t modified_ns(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0);
    return static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

TEST(GetValues, ReadsAReadOnlyTrackAndChangesNothing) {
    TrackCopy track;
    ASSERT_EQ(::chmod(track.path.c_str(), 0444), 0);
    const Bytes before = read_file(track.path);
    const auto mtime = modified_ns(track.path);
    auto got = get_values(track.path);
    ASSERT_TRUE(got.has_value()) << got.error().render();
    EXPECT_EQ(got->path, track.path);
    EXPECT_EQ(got->rating, 3);  // our TXXX "RATING" 153, ahead of another player's POPM
    EXPECT_EQ(got->rating_raw, 153);
    EXPECT_EQ(got->tags, "chill; night");
    EXPECT_EQ(got->bpm, 120u);
    EXPECT_EQ(got->genre, "Electronic");
    EXPECT_FALSE(got->is_vinyl_rip);
    EXPECT_EQ(read_file(track.path), before);
    EXPECT_EQ(modified_ns(track.path), mtime);
    EXPECT_EQ(track.folder.names(), std::set<std::string>{"a.mp3"});
}

// Reads share the lock; an edit holding it is waited for.
TEST(GetValues, WaitsForAnEditButNotForAnotherRead) {
    TrackCopy track;
    const int holder = ::open(track.path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_SH), 0);
    EXPECT_TRUE(get_values(track.path).has_value());

    ASSERT_EQ(::flock(holder, LOCK_EX), 0);
    auto waiting = std::async(std::launch::async, [&] { return get_values(track.path); });
    EXPECT_EQ(waiting.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
    ASSERT_EQ(::flock(holder, LOCK_UN), 0);
    auto got = waiting.get();
    EXPECT_TRUE(got.has_value()) << got.error().render();
    ::close(holder);
}

// A journal sealed for the track: a save in place that a kill cut short.
// get neither reads the half-changed track nor finishes the change; the
// next edit does. One never sealed means the track was not touched.
TEST(GetValues, LeavesAnUnfinishedSaveToTheNextEdit) {
    TrackCopy track;
    const Bytes before = read_file(track.path);
    const FileStatus status = system_rewrite_io().status_of_path(track.path).value();
    const std::string journal = journal_paths(system_rewrite_io(), track.path, status).front();
    JournalHeader header;
    header.device = status.device;
    header.inode = status.inode;
    header.old_size = header.new_size = status.size;
    header.chunk = 4096;
    header.steps = {{JournalStep::Kind::write, 0, 0, 3}};
    header.data_offset = journal_steps_end(1);
    header.slot_offset = header.data_offset + 3;
    const Bytes head = encode_journal_header(header);
    auto write_journal = [&](bool sealed) {
        Bytes all = head + B("ID3");  // the change: the track's first three bytes, as they are
        if (sealed) {
            const Bytes record = encode_journal_progress(JournalProgress{1, 0, 0, false, false}, head);
            const auto at = static_cast<std::ptrdiff_t>(journal_progress_offset(1));
            std::copy(record.begin(), record.end(), all.begin() + at);
        }
        write_file(journal, all);
    };

    write_journal(false);
    EXPECT_TRUE(get_values(track.path).has_value());
    EXPECT_TRUE(std::filesystem::exists(journal));

    write_journal(true);
    const Bytes journal_bytes = read_file(journal);
    auto refused = get_values(track.path);
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().render(), unfinished_save_not_read_text(track.path));
    EXPECT_EQ(read_file(track.path), before);
    EXPECT_EQ(read_file(journal), journal_bytes);

    {
        auto locked = FileSource::open_locked(track.path, FileSource::Mode::read_only).value();
        EXPECT_EQ(finish_interrupted_save(locked, system_rewrite_io()).value(), true);
    }
    EXPECT_FALSE(std::filesystem::exists(journal));
    auto after = get_values(track.path);
    EXPECT_TRUE(after.has_value()) << after.error().render();
}

}  // namespace
}  // namespace tw
