// The generic tag, the content check, the file image and the generic save,
// on files built in memory.
#include <gtest/gtest.h>

#include "commands/commands.h"
#include "containers/content_check.h"
#include "containers/end_tags/end_tags.h"
#include "containers/mpeg/mpeg_file.h"
#include "containers/tag_save.h"
#include "core/byte_reader.h"
#include "disk/file_image.h"
#include "edit/plan_edit.h"
#include "edit/readers/generic_readers.h"
#include "generic/id3v2_mapping.h"
#include "removal_pass.h"
#include "support/ape_bytes.h"
#include "support/id3v1_bytes.h"
#include "tags/ape_tag.h"
#include "tags/id3v1.h"
#include "tags/id3v2/writer.h"

namespace tw {
namespace {

using namespace tw::testing;

// One MPEG-1 layer III frame header followed by silence.
Bytes mpeg_audio() { return Bytes{0xFF, 0xFB, 0x90, 0x64} + Bytes(200, 0); }

Bytes id3v2_tag(std::vector<id3v2::Frame> frames) {
    id3v2::Tag t;
    t.frames = std::move(frames);
    return *id3v2::render_tag(t, 16);
}
id3v2::Frame raw(std::string id, std::string_view body) {
    return id3v2::Frame{std::move(id), 0, id3v2::RawContent{B(body)}};
}
std::string text_body(std::string_view s) { return std::string("\x03", 1) + std::string(s); }

// An APE tag with a header, laid out by the builders: flags are the read-only
// bit and the item kind above it.
Bytes ape_tag(const std::vector<ApeItem>& items) {
    Bytes body;
    for (const ApeItem& i : items)
        body = body + ape_item(static_cast<std::uint32_t>(i.value.size()),
                               (i.read_only ? 1u : 0u) | (std::uint32_t{static_cast<std::uint8_t>(i.kind)} << 1),
                               i.key + '\0', to_string(i.value));
    return ape_tag_bytes(body, static_cast<std::uint32_t>(items.size()), true);
}
Bytes id3v1_record(std::string_view title, std::uint8_t genre) {
    return testing::id3v1_record({{id3v1_at::title, title}}, genre);
}

Bytes read_all(const ByteSource& s) { return *s.read_at(0, static_cast<std::size_t>(s.size())); }

TEST(ContentCheck, RecognisesEveryContainerFromItsBytes) {
    auto ogg = [](std::string_view at28) {
        Bytes b = B("OggS") + Bytes(24, 0) + B(at28);
        b.resize(std::max<std::size_t>(b.size(), 36), 0);
        return b;
    };
    const Bytes id3_empty = B("ID3") + Bytes{4, 0, 0, 0, 0, 0, 0};
    struct Case {
        const char* name;
        Bytes bytes;
        std::optional<Container> container;
    };
    const std::vector<Case> cases = {
        {"aiff", L("FORM\0\0\0\0AIFF"), Container::aiff},
        {"aifc", L("FORM\0\0\0\0AIFC"), Container::aiff},
        {"wav", L("RIFF\0\0\0\0WAVE"), Container::wav},
        {"ape", B("MAC "), Container::ape},
        {"vorbis", ogg("\x01vorbis"), Container::vorbis},
        {"speex", ogg("Speex   "), Container::speex},
        {"opus", ogg("OpusHead"), Container::opus},
        {"ogg of nothing known", ogg("FLAC"), std::nullopt},
        {"flac", B("fLaC"), Container::flac},
        {"wavpack", B("wvpk"), Container::wavpack},
        {"mpeg", Bytes{0xFF, 0xFB}, Container::mpeg},
        {"adts", Bytes{0xFF, 0xF1}, Container::aac},
        {"mp4", L("\0\0\0\x20" "ftypM4A "), Container::mp4},
        {"musepack 8", B("MPCK"), Container::musepack},
        {"musepack 7", B("MP+\x07"), Container::musepack},
        {"id3 then flac", id3_empty + B("fLaC"), Container::flac},
        {"id3 then ape", id3_empty + B("MAC "), Container::ape},
        {"id3 then musepack", id3_empty + B("MPCK"), Container::musepack},
        {"id3, junk, then mpeg", id3_empty + Bytes(700, 0) + Bytes{0xFF, 0xE3}, Container::mpeg},
        {"id3, too much junk", id3_empty + Bytes(1100, 0) + Bytes{0xFF, 0xFB}, std::nullopt},
        {"junk, then mpeg", Bytes(200, 0x20) + Bytes{0xFF, 0xFB}, Container::mpeg},
        {"junk, then adts", B("junk") + Bytes{0xFF, 0xF1}, Container::aac},
        {"too much junk", Bytes(1024, 0) + Bytes{0xFF, 0xFB}, std::nullopt},
        {"empty", Bytes{}, std::nullopt},
        {"text", B("hello world"), std::nullopt},
    };
    for (const auto& c : cases) {
        auto got = detect_container(MemorySource(c.bytes));
        if (c.container) {
            ASSERT_TRUE(got) << c.name;
            EXPECT_EQ(*got, *c.container) << c.name;
        } else {
            ASSERT_FALSE(got) << c.name;
            EXPECT_EQ(got.error().message, kNoFormat) << c.name;
        }
    }
}

TEST(FileImage, SplicesOverKeptRangesAndReadsThrough) {
    MemorySource old(B("0123456789"));
    FileImage image(old);
    EXPECT_TRUE(image.unchanged());
    ASSERT_TRUE(image.splice(2, 3, B("ab")));    // 01ab56789
    ASSERT_TRUE(image.splice(0, 0, B("<")));     // <01ab56789
    ASSERT_TRUE(image.splice(4, 2, B("XYZ")));   // <01aXYZ6789 (the splice crosses a made piece)
    ASSERT_TRUE(image.truncate(9));              // <01aXYZ67
    EXPECT_EQ(read_all(image), B("<01aXYZ67"));
    EXPECT_EQ(*image.read_at(3, 4), B("aXYZ"));
    EXPECT_FALSE(image.unchanged());
    EXPECT_FALSE(image.splice(8, 5, {}));  // past the end
}

// Survivors keep their order, so that two values of one field never swap.
TEST(RemovalPass, DropsMatchesAndKeepsTheOrderOfTheRest) {
    struct Case {
        std::string list;
        std::string left;
    };
    for (const auto& c : std::vector<Case>{{"AxBxC", "ABC"}, {"ABxC", "ABC"}, {"AxBx", "AB"}, {"xxAB", "AB"}, {"AB", "AB"}, {"xx", ""}}) {
        std::vector<char> v(c.list.begin(), c.list.end());
        removal_pass(v, [](char ch) { return ch == 'x'; });
        EXPECT_EQ(std::string(v.begin(), v.end()), c.left) << c.list;
    }
}

TEST(GenericId3v2, ExpressesManagedFramesAndCarriesTheRestInOrder) {
    id3v2::Tag t;
    t.frames = {raw("APIC", "picture"), raw("TCON", text_body("Rock")), raw("PRIV", "p"),
                raw("TXXX", text_body(std::string("RATING\0x", 8))), raw("TRCK", text_body("3")),
                raw("TXXX", text_body(std::string("TAGS\0kept", 9))), raw("TXXX", text_body(std::string("\0empty", 6))),
                raw("POPM", std::string("a@b\0\x33\0\0\0\0", 9)), raw("TBPM", text_body("120"))};
    GenericTag g = id3v2_to_generic(t);
    ASSERT_EQ(g.items().size(), 4u);
    EXPECT_EQ(g.items()[0], (GenericItem{NamedKey::genre, TextValue{"Rock"}}));
    EXPECT_EQ(g.items()[1], (GenericItem{std::string("RATING"), TextValue{"x"}}));
    EXPECT_EQ(std::get<NamedKey>(g.items()[2].key), NamedKey::rating);
    EXPECT_EQ(g.items()[3], (GenericItem{NamedKey::integer_bpm, TextValue{"120"}}));

    g.add_text(NamedKey::genre, "Jazz");
    id3v2::Tag back = generic_to_id3v2(g);
    std::vector<std::string> ids;
    for (const auto& f : back.frames) ids.push_back(f.id);
    // Items first, then track and disc, the other carried frames, pictures last.
    EXPECT_EQ(ids, (std::vector<std::string>{"TXXX", "POPM", "TBPM", "TCON", "TRCK", "PRIV", "TXXX", "TXXX", "APIC"}));
    // The popularimeter read from the file goes back as it was.
    EXPECT_EQ(std::get<id3v2::RawContent>(back.frames[1].content).body, B(std::string("a@b\0\x33\0\0\0\0", 9)));
    EXPECT_TRUE(id3v2::render_tag(back));
}

TEST(GenericId3v2, EveryValueOfAnItemIsDecodedOnItsOwn) {
    // UTF-16 values each open with their own byte-order mark; the item holds
    // the values alone, without marks or the terminators after them.
    const std::string le = "\xFF\xFE", be = "\xFE\xFF", z = std::string(2, '\0');
    const std::string one_two_le = le + std::string("o\0n\0e\0", 6) + z + le + std::string("t\0w\0o\0", 6) + z;
    const std::string one_two_be = be + std::string("\0o\0n\0e", 6) + z + be + std::string("\0t\0w\0o", 6);
    struct Case {
        const char* name;
        id3v2::Frame frame;
        GenericItem item;
    };
    const std::vector<Case> cases = {
        {"UTF-16 text", raw("TPE1", "\x01" + one_two_le), {NamedKey::artist, TextValue{std::string("one\0two", 7)}}},
        {"UTF-16 text, big-endian marks", raw("TPE1", "\x01" + one_two_be), {NamedKey::artist, TextValue{std::string("one\0two", 7)}}},
        {"UTF-16 user text", raw("TXXX", "\x01" + le + std::string("M\0o\0o\0d\0s\0", 10) + z + one_two_le),
         {std::string("Moods"), TextValue{std::string("one\0two", 7)}}},
        {"Latin-1 text, padded", raw("TALB", std::string("\0a\0b\0\0", 6)), {NamedKey::album, TextValue{std::string("a\0b", 3)}}},
        {"UTF-8 user text", raw("TXXX", std::string("\x03Moods\0x\0y\0", 10)), {std::string("Moods"), TextValue{std::string("x\0y", 3)}}},
    };
    for (const auto& c : cases) {
        id3v2::Tag t;
        t.frames = {c.frame};
        GenericTag g = id3v2_to_generic(t);
        ASSERT_EQ(g.items().size(), 1u) << c.name;
        EXPECT_EQ(g.items()[0], c.item) << c.name;
    }
}

TEST(GenericId3v2, ARatingAsTextCannotBeStored) {
    GenericTag g = id3v2_to_generic(id3v2::Tag{});
    EXPECT_TRUE(g.add_text(NamedKey::rating, "204"));
    EXPECT_FALSE(g.add_text(NamedKey::bpm, "120"));  // no field for the text BPM key in ID3v2
    EXPECT_EQ(id3v2::render_tag(generic_to_id3v2(g)).error().message,
              "ID3v2: Attempted to write an invalid frame. ID: \"POPM\", Value: \"Text\"");
}

TEST(EditableTag, PrefersThePrimaryFormatThenTheFirstTag) {
    TaggedFile none{Container::mpeg, {}};
    EXPECT_EQ(editable_tag(none).format(), TagFormat::id3v2);
    EXPECT_EQ(none.tags.size(), 1u);

    TaggedFile v1_only{Container::mpeg, {}};
    v1_only.tags.emplace_back(TagFormat::id3v1);
    EXPECT_EQ(editable_tag(v1_only).format(), TagFormat::id3v1);
    EXPECT_EQ(v1_only.tags.size(), 1u);

    TaggedFile both{Container::mpeg, {}};
    both.tags.emplace_back(TagFormat::ape);
    both.tags.emplace_back(TagFormat::id3v2);
    EXPECT_EQ(editable_tag(both).format(), TagFormat::id3v2);

    // Players of MPEG audio do not read APE: such a file gets an ID3v2 tag.
    TaggedFile ape_only{Container::mpeg, {}};
    ape_only.tags.emplace_back(TagFormat::ape);
    EXPECT_EQ(editable_tag(ape_only).format(), TagFormat::id3v2);
    EXPECT_EQ(ape_only.tags.size(), 2u);

    // In a Monkey's Audio file, APE is the primary format; an ID3v2 tag alone is edited.
    TaggedFile id3_in_ape{Container::ape, {}};
    id3_in_ape.tags.emplace_back(TagFormat::id3v2);
    EXPECT_EQ(editable_tag(id3_in_ape).format(), TagFormat::id3v2);
    EXPECT_EQ(id3_in_ape.tags.size(), 1u);
}

// An MPEG file's APE tag keeps showing what the edited ID3v2 tag holds where
// it held the field; an APE tag without the field is kept byte for byte.
TEST(GenericSave, AnApeTagBesideTheId3v2TagIsKeptInStep) {
    const RoadRow mp3{"mp3", Road::mpeg_id3v2, Container::mpeg};
    const Bytes with_bpm = ape_tag({ApeItem{"BPM", ApeItem::Kind::text, false, B("88")},
                                    ApeItem{"Title", ApeItem::Kind::text, false, B("T")}});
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
        for (const ApeItem& item : parsed->items) items.emplace_back(item.key, std::string(item.value.begin(), item.value.end()));
        EXPECT_EQ(items, c.items) << c.name;
        // The value is in an ID3v2 tag made in front of the audio.
        if (c.name == std::string("bpm")) {
            auto leading = read_leading_id3v2(MemorySource(out));
            ASSERT_TRUE(leading && *leading) << c.name;
        }
    }
}

const RoadRow kGenericMpeg{"mp1", Road::generic, Container::mpeg};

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
    const std::vector<Case> cases = {{"Jazz", 8},     {"Rock ’n’ Roll", 78}, {"jazz", 255},
                                     {"17", 255},     {"Deep House", 255},   {std::nullopt, 255}};
    for (const Bytes& front : {id3v2_tag({raw("TCON", text_body("Rock"))}), Bytes{}}) {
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
            EXPECT_EQ(Bytes(out.end() - 128, out.end()), want) << c.genre.value_or("(clear)") << ", front " << front.size();
        }
    }
}

// An MPEG file with all three tags: the generic save rewrites the edited
// ID3v2 tag at the front and leaves the end tags and the audio as they were.
TEST(GenericSave, MpegFileKeepsWhatWasNotEdited) {
    const Bytes ape = ape_tag({ApeItem{"Genre", ApeItem::Kind::text, false, B("Ape genre")},
                               ApeItem{"Cover", ApeItem::Kind::binary, false, Bytes{1, 2, 3}}});
    const Bytes v1 = id3v1_record("V1", 17);
    const Bytes file = id3v2_tag({raw("TCON", text_body("Rock")), raw("PRIV", "p")}) + mpeg_audio() + ape + v1;
    MemorySource source(file);
    EditRequest request;
    request.generic = [](TaggedFile& tagged, const RoadRow&) {
        ASSERT_EQ(tagged.tags.size(), 3u);
        GenericTag& edited = editable_tag(tagged);
        edited.remove(NamedKey::genre);
        edited.add_text(NamedKey::genre, "Deep House");
    };
    auto planned = plan_edit(source, kGenericMpeg, request);
    ASSERT_TRUE(planned) << planned.error().render();
    const FileImage& image = *planned;
    const Bytes out = read_all(image);
    const Bytes tail = mpeg_audio() + ape + v1;
    // The longer genre fits the old tag's 16 bytes of padding: nothing after the tag moves.
    ASSERT_EQ(out.size(), file.size());
    EXPECT_TRUE(std::equal(tail.begin(), tail.end(), out.end() - static_cast<std::ptrdiff_t>(tail.size())));
    auto leading = read_leading_id3v2(MemorySource(out));
    ASSERT_TRUE(leading && *leading);
    EXPECT_EQ((*leading)->tag.tag.frames.size(), 2u);
    EXPECT_EQ(std::get<id3v2::RawContent>((*leading)->tag.tag.frames[0].content).body, B(text_body("Deep House")));

    // The audio and the end tags stayed kept ranges of the old file.
    std::uint64_t kept = 0;
    for (const auto& p : image.pieces())
        if (p.kind == FileImage::Piece::Kind::kept) kept += p.length;
    EXPECT_GE(kept, mpeg_audio().size());
}

TEST(GenericSave, EndTagsAreEditedInPlaceAndRemovedWhenEmpty) {
    const Bytes v1 = id3v1_record("", 17);
    const Bytes ape = ape_tag({ApeItem{"Genre", ApeItem::Kind::text, false, B("Jazz")},
                               ApeItem{"Locked", ApeItem::Kind::text, true, B("ro")}});
    MemorySource source(mpeg_audio() + ape + v1);
    EditRequest request;
    request.generic = [](TaggedFile& tagged, const RoadRow&) {
        ASSERT_EQ(tagged.tags.size(), 2u);  // APE first, then ID3v1
        for (auto& t : tagged.tags) t.remove(NamedKey::genre);
    };
    auto planned = plan_edit(source, kGenericMpeg, request);
    ASSERT_TRUE(planned) << planned.error().render();
    const Bytes out = read_all(*planned);
    // The ID3v1 record lost its only field and is gone; the APE tag keeps its
    // read-only item, which cannot be removed.
    const Bytes kept_ape = ape_tag({ApeItem{"Locked", ApeItem::Kind::text, true, B("ro")}});
    EXPECT_EQ(out, mpeg_audio() + kept_ape);
}

// The "TAG" inside the header of a 131-byte APE tag sits exactly where an
// ID3v1 record would start.
TEST(EndTags, AnApeTagHeaderIsNotAnId3v1Record) {
    const Bytes ape = ape_tag({ApeItem{"Title", ApeItem::Kind::text, false, Bytes(53, 'x')}});
    ASSERT_EQ(ape.size(), 131u);
    MemorySource file(mpeg_audio() + ape);
    auto tags = read_end_tags(file, 0);
    ASSERT_TRUE(tags);
    EXPECT_FALSE(tags->id3v1);
    EXPECT_EQ(tags->ape, ape);
}

TEST(GenericSave, RefusesTagsTheContainerCannotHold) {
    const Bytes flac = B("fLaC") + Bytes(40, 0);
    MemorySource with_frames(id3v2_tag({raw("TIT2", text_body("t"))}) + flac);
    FileImage image(with_frames);
    id3v2::Tag t;
    t.frames.push_back(raw("TIT2", text_body("t")));
    EXPECT_EQ(write_id3v2(image, t).error().message, kFormatNotSupported);
    EXPECT_TRUE(image.unchanged());
    // Without frames the leading tag is removed.
    ASSERT_TRUE(write_id3v2(image, id3v2::Tag{}));
    EXPECT_EQ(read_all(image), flac);

    MemorySource mp4(L("\0\0\0\x10" "ftypM4A ") + Bytes(8, 0));
    FileImage mp4_image(mp4);
    EXPECT_EQ(write_id3v1(mp4_image, id3v1_record("x", 1)).error().message, kFormatNotSupported);
    MemorySource text(B("not audio"));
    FileImage text_image(text);
    EXPECT_EQ(write_ape(text_image, {}).error().message, kNoFormat);
}

TEST(MpegFile, NeedsAFrameWithin1024BytesAfterTheTags) {
    const Bytes tag = id3v2_tag({raw("TIT2", text_body("t"))});
    EXPECT_TRUE(read_mpeg_file(MemorySource(tag + Bytes(1024, 0) + mpeg_audio())));
    EXPECT_EQ(read_mpeg_file(MemorySource(tag + Bytes(1025, 0) + mpeg_audio())).error().message,
              "Mpeg: File contains no frames");
    // A sync whose header fields are reserved values is not a frame.
    EXPECT_FALSE(read_mpeg_file(MemorySource(Bytes{0xFF, 0xFB, 0xF0, 0x00} + Bytes(100, 0))));
    // Stacked tags are skipped before the search.
    EXPECT_TRUE(read_mpeg_file(MemorySource(tag + tag + mpeg_audio())));
    // A tag whose size runs past the end of the file.
    Bytes cut = tag;
    cut.resize(20);
    EXPECT_EQ(read_mpeg_file(MemorySource(cut)).error().message, kInvalidSize);
}

}  // namespace
}  // namespace tw
