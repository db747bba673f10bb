// WAV files on the generic road: the reader's checks, the order of the tags,
// and where a save puts the ID3v2 chunk and the RIFF INFO list.
#include <gtest/gtest.h>

#include "containers/riff/riff_rows.h"
#include "containers/tag_save.h"
#include "core/byte_writer.h"
#include "disk/file_image.h"
#include "generic/id3v2_mapping.h"
#include "generic/riff_info_mapping.h"
#include "support/chunk_bytes.h"
#include "support/generic_save.h"
#include "support/id3v2_bytes.h"
#include "tags/id3v2/writer.h"

namespace tw {
namespace {

using namespace std::string_literals;

using namespace tw::testing;

Bytes chunk(std::string_view id, const Bytes& content, bool pad = true) { return riff_chunk(id, content, pad); }

Bytes fmt_chunk(std::uint16_t channels = 1) {
    // PCM, channels, 8000 Hz, bytes per second, block alignment, bits per sample.
    return chunk("fmt ", le16(1) + le16(channels) + le32(8000) + le32(16000) + le16(2) + le16(16));
}

Bytes data_chunk(std::size_t n = 6, bool pad = true) {
    Bytes samples(n);
    for (std::size_t i = 0; i < n; ++i) samples[i] = static_cast<std::uint8_t>(0x10 + i);
    return chunk("data", samples, pad);
}

Bytes text_frame(std::string_view id, std::string_view text) { return frame24(id, text_body(text)); }
Bytes f(std::string_view id, std::string_view value) { return riff_chunk(id, value); }

Result<TaggedFile> read(const Bytes& bytes) { return read_wav_generic(MemorySource(bytes)); }

Result<Bytes> save(const Bytes& original, const TaggedFile& file) { return testing::save_generic(original, file); }

TEST(WavReader, RefusesWhatIsNotAWaveFile) {
    Bytes riff_avi = wav({fmt_chunk(), data_chunk()});
    std::copy_n("AVI ", 4, riff_avi.begin() + 8);
    Bytes short_fmt = wav({chunk("fmt ", Bytes(8, 1)), data_chunk()});
    Bytes long_data = wav({fmt_chunk(), data_chunk()});
    long_data[long_data.size() - 10] = 0xFF;  // the data size's low byte
    // A recording that was never finished: the "data" size still 0 with the
    // samples behind it, or with none; a stream's size of 0xFFFFFFFF.
    Bytes unfinished = wav({fmt_chunk(), data_chunk()});
    std::fill_n(unfinished.end() - 10, 4, 0);
    const Bytes empty_data = wav({fmt_chunk(), chunk("data", {})});
    Bytes streamed = wav({fmt_chunk(), data_chunk()});
    std::fill_n(streamed.end() - 10, 4, 0xFF);
    const std::vector<std::pair<Bytes, std::string>> cases = {
        {{}, "Wav: File is not a RIFF WAVE file"},
        {to_bytes("RIFX\0\0\0\0WAVE"s), "Wav: File is not a RIFF WAVE file"},
        {riff_avi, "Wav: File is not a RIFF WAVE file"},
        {wav({data_chunk()}), "Wav: File has no \"fmt \" chunk"},
        {short_fmt, "Wav: The \"fmt \" chunk is too short"},
        {wav({fmt_chunk(0), data_chunk()}), "Wav: The \"fmt \" chunk describes no audio"},
        {wav({fmt_chunk()}), "Wav: File has no \"data\" chunk"},
        {long_data, "Wav: The chunk \"data\" runs past the end of the file"},
        {unfinished, "Wav: The \"data\" chunk has no length"},
        {empty_data, "Wav: The \"data\" chunk has no length"},
        {streamed, "Wav: The chunk \"data\" runs past the end of the file"},
        {wav({fmt_chunk(), data_chunk(), chunk("id3 ", to_bytes("not a tag"))}),
         "Reading: Expected a tag, found invalid data"},
    };
    for (const auto& [bytes, message] : cases) {
        auto got = read(bytes);
        ASSERT_FALSE(got) << message;
        EXPECT_EQ(got.error().message, message);
    }
}

TEST(WavReader, ListsTheTagsInFileOrderAndToleratesSloppyEnds) {
    Bytes tag = id3v24_tag({text_frame("TIT2", "T")}, 16);
    Bytes info = info_list({f("IGNR", "Jazz\0"s)});

    auto info_first = *read(wav({fmt_chunk(), info, data_chunk(), chunk("id3 ", tag)}));
    ASSERT_EQ(info_first.tags.size(), 2u);
    EXPECT_EQ(info_first.tags[0].format(), TagFormat::riff_info);
    EXPECT_EQ(info_first.tags[1].format(), TagFormat::id3v2);
    EXPECT_EQ(info_first.tags[1].items(), (std::vector<GenericItem>{{NamedKey::title, TextValue{"T"}}}));

    auto id3_first = *read(wav({chunk("ID3 ", tag), fmt_chunk(), data_chunk(), info}));
    EXPECT_EQ(id3_first.tags[0].format(), TagFormat::id3v2);
    EXPECT_EQ(id3_first.tags[1].format(), TagFormat::riff_info);

    // A pad byte left out at the end, junk too short for a chunk, a LIST that is not INFO.
    EXPECT_TRUE(read(wav({fmt_chunk(), data_chunk(5, false)})));
    auto junk =
        *read(concat({wav({fmt_chunk(), chunk("LIST", to_bytes("adtlxx")), data_chunk()}), to_bytes("\0\0\0"s)}));
    EXPECT_TRUE(junk.tags.empty());
}

TEST(WavSave, MovesTheId3ChunkToTheEndUnderTheUpperCaseName) {
    // The old chunk sits before "data", named in lower case, with an odd length.
    Bytes old_tag = id3v24_tag({text_frame("TIT2", "Old"), text_frame("TCON", "Jazz")}, 0);
    ASSERT_EQ(old_tag.size() % 2, 1u);
    Bytes info = info_list({f("INAM", "Name\0"s)});
    Bytes original = wav({fmt_chunk(), chunk("id3 ", old_tag), info, data_chunk()});

    TaggedFile file = *read(original);
    GenericTag& tag = editable_tag(file);
    ASSERT_EQ(tag.format(), TagFormat::id3v2);
    tag.remove(NamedKey::genre);
    tag.add_text(NamedKey::genre, "Rock");
    // The same length of frames: the new tag fills the old chunk exactly.
    Bytes new_tag = id3v24_tag({text_frame("TIT2", "Old"), text_frame("TCON", "Rock")}, 0);
    ASSERT_EQ(new_tag.size() % 2, 1u);
    // The pad byte is counted in the RIFF size but not in the chunk's.
    Bytes got = *save(original, file);
    EXPECT_EQ(got, wav({fmt_chunk(), info, data_chunk(), chunk("ID3 ", new_tag)}));
    EXPECT_EQ(got.back(), 0);
}

TEST(WavSave, ATagWithoutFramesOnlyRemovesTheChunkAndFixesTheSize) {
    Bytes original = wav({fmt_chunk(), chunk("ID3 ", id3v24_tag({text_frame("TBPM", "120")}, 0)), data_chunk()});
    TaggedFile file = *read(original);
    editable_tag(file).remove(NamedKey::integer_bpm);
    EXPECT_EQ(*save(original, file), wav({fmt_chunk(), data_chunk()}));

    // No chunk and no frames: nothing to write but a wrong RIFF size.
    Bytes wrong_size = wav({fmt_chunk(), data_chunk()});
    wrong_size[4] = 0;
    TaggedFile empty = *read(wrong_size);
    editable_tag(empty);
    EXPECT_EQ(*save(wrong_size, empty), wav({fmt_chunk(), data_chunk()}));
}

TEST(WavSave, TheEditedTagBecomesTheFirstOfSeveralId3Chunks) {
    // Two taggers' chunks: the first is the file's tag, the second (odd size,
    // its pad byte left out at the end of the file) is moved behind the new one.
    Bytes first = id3v24_tag({text_frame("TIT2", "First"), text_frame("TBPM", "90")}, 2);
    Bytes second = id3v24_tag({text_frame("TIT2", "Second"), text_frame("TCON", "Jazz")}, 1);
    ASSERT_EQ(second.size() % 2, 1u);
    Bytes info = info_list({f("INAM", "Name\0"s)});
    Bytes original = wav({fmt_chunk(), chunk("id3 ", first), data_chunk(), info, chunk("ID3 ", second, false)});

    TaggedFile file = *read(original);
    GenericTag& tag = editable_tag(file);
    ASSERT_EQ(tag.format(), TagFormat::id3v2);
    EXPECT_EQ(tag.items().front(), (GenericItem{NamedKey::title, TextValue{"First"}}));
    tag.add_text(NamedKey::genre, "Rock");
    Bytes got = *save(original, file);
    EXPECT_EQ(got, wav({fmt_chunk(), data_chunk(), info,
                        chunk("ID3 ", id3v24_tag({text_frame("TIT2", "First"), text_frame("TBPM", "90"),
                                                  text_frame("TCON", "Rock")},
                                                 1024)),
                        chunk("ID3 ", second)}));
    // The next run reads the edited tag.
    TaggedFile again = *read(got);
    EXPECT_EQ(editable_tag(again).items(), tag.items());

    // A tag left without frames still stands in front of the others, in the
    // room the first chunk had.
    tag.items().clear();
    EXPECT_EQ(*save(original, file), wav({fmt_chunk(), data_chunk(), info,
                                          chunk("ID3 ", id3v24_tag({}, first.size() - 10)), chunk("ID3 ", second)}));
}

TEST(WavSave, ANewTagIsAppendedAfterRestoringAMissingPadByte) {
    // The last chunk lacks its pad byte whether or not an ID3v2 chunk before
    // it is taken out first.
    const Bytes no_tag = wav({fmt_chunk(), data_chunk(5, false)});
    const Bytes tag_before =
        wav({fmt_chunk(), chunk("ID3 ", id3v24_tag({text_frame("TIT2", "T")}, 0)), data_chunk(5, false)});
    for (const Bytes& original : {no_tag, tag_before}) {
        TaggedFile file = *read(original);
        GenericTag& tag = editable_tag(file);
        ASSERT_EQ(tag.format(), TagFormat::id3v2);
        tag.items().clear();
        tag.add_text(NamedKey::integer_bpm, "128");
        EXPECT_EQ(*save(original, file),
                  wav({fmt_chunk(), data_chunk(5), chunk("ID3 ", id3v24_tag({text_frame("TBPM", "128")}, 1024))}));
    }
}

// Bytes after the last chunk that start no chunk: a few stray bytes, or an
// ID3v1 tag another program appended without a chunk around it. A new chunk
// goes before them, where the walk over the chunks finds it again; behind
// them it would be lost to every reader, and the next edit would add another.
TEST(WavSave, NewChunksGoBeforeBytesAfterTheLastChunk) {
    Bytes id3v1(128, 0);
    std::copy_n("TAG", 3, id3v1.begin());
    const Bytes old_tag = chunk("ID3 ", id3v24_tag({text_frame("TIT2", "T")}, 0));
    for (const Bytes& trailing : {Bytes{0, 0, 0}, id3v1}) {
        for (bool tagged : {false, true}) {
            SCOPED_TRACE(::testing::Message() << trailing.size() << " trailing bytes, tagged " << tagged);
            const Bytes original = tagged ? wav({fmt_chunk(), old_tag, data_chunk(), trailing})
                                          : wav({fmt_chunk(), data_chunk(), trailing});
            TaggedFile file = *read(original);
            GenericTag& tag = editable_tag(file);
            ASSERT_EQ(tag.format(), TagFormat::id3v2);
            tag.items().clear();
            tag.add_text(NamedKey::integer_bpm, "128");
            const Bytes saved = *save(original, file);
            const Bytes frames = text_frame("TBPM", "128");
            EXPECT_EQ(saved, wav({fmt_chunk(), data_chunk(), chunk("ID3 ", id3v24_tag({frames}, 1024)), trailing}));

            TaggedFile again = *read(saved);  // the next edit finds the tag and replaces it
            ASSERT_EQ(editable_tag(again).format(), TagFormat::id3v2);
            EXPECT_EQ(editable_tag(again).items().size(), 1u);
            editable_tag(again).add_text(NamedKey::genre, "Jazz");
            EXPECT_EQ(save(saved, again)->size(), saved.size());
        }
    }
}

TEST(WavSave, ARatingCannotBeStoredInId3v2) {
    // No tag at all, or an ID3v2 tag beside a RIFF INFO list.
    const Bytes no_tag = wav({fmt_chunk(), data_chunk()});
    const Bytes both = wav({fmt_chunk(), info_list({f("INAM", "x\0"s)}), data_chunk(),
                            chunk("ID3 ", id3v24_tag({text_frame("TIT2", "T")}, 4))});
    for (const Bytes& bytes : {no_tag, both}) {
        TaggedFile file = *read(bytes);
        GenericTag& tag = editable_tag(file);
        ASSERT_EQ(tag.format(), TagFormat::id3v2);
        EXPECT_TRUE(tag.add_text(NamedKey::rating, "204"));
        auto got = save(bytes, file);
        ASSERT_FALSE(got);
        EXPECT_EQ(got.error().message, "ID3v2: Attempted to write an invalid frame. ID: \"POPM\", Value: \"Text\"");
    }
}

TEST(WavSave, TheInfoListTakesThePlaceOfTheOldOne) {
    Bytes old_list = info_list({f("INAM", "Name\0"s), f("IGNR", "Jazz\0"s), f("ISFT", "enc\0"s)});
    Bytes original = wav({fmt_chunk(), chunk("LIST", to_bytes("adtl")), old_list, data_chunk()});
    TaggedFile file = *read(original);
    GenericTag& tag = editable_tag(file);
    ASSERT_EQ(tag.format(), TagFormat::riff_info);  // the only tag, so it is edited

    // Untouched, or touched only by items it cannot hold: written back as read.
    tag.add_text(std::string("----:com.apple.iTunes:RATING"), "204");
    EXPECT_EQ(*save(original, file), original);

    tag.add_text(NamedKey::rating, "204");
    tag.remove(NamedKey::genre);
    tag.add_text(NamedKey::genre, "Ambient");
    Bytes new_list =
        info_list({f("INAM", "Name\0"s), f("IGNR", "Ambient\0"s), f("ISFT", "enc\0"s), f("IRTD", "204\0"s)});
    EXPECT_EQ(*save(original, file), wav({fmt_chunk(), chunk("LIST", to_bytes("adtl")), new_list, data_chunk()}));

    // Fields without a key stay when every item goes; a list left with no field at all goes.
    tag.items().clear();
    EXPECT_EQ(*save(original, file),
              wav({fmt_chunk(), chunk("LIST", to_bytes("adtl")), info_list({f("ISFT", "enc\0"s)}), data_chunk()}));
    Bytes genre_only = wav({fmt_chunk(), info_list({f("IGNR", "Jazz\0"s)}), data_chunk()});
    TaggedFile cleared = *read(genre_only);
    editable_tag(cleared).remove(NamedKey::genre);
    EXPECT_EQ(*save(genre_only, cleared), wav({fmt_chunk(), data_chunk()}));
}

TEST(WavSave, SavingTwiceGivesTheSameBytes) {
    Bytes original = wav({fmt_chunk(), chunk("id3 ", id3v24_tag({text_frame("TIT2", "T")}, 300)), data_chunk(),
                          info_list({f("IART", "A\0"s)})});
    TaggedFile file = *read(original);
    editable_tag(file).add_text(NamedKey::genre, "Rock");
    Bytes first = *save(original, file);
    Bytes second = *save(first, *read(first));
    EXPECT_EQ(first, second);
}

}  // namespace
}  // namespace tw
