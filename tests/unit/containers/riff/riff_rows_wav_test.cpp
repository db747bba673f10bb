// WAV files on the generic road: the reader's checks, the order of the tags,
// and where a save puts the ID3v2 chunk and the RIFF INFO list.
#include <gtest/gtest.h>

#include <algorithm>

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

// A filler chunk of `length` bytes in all: zeros that readers skip.
Bytes junk(std::size_t length) { return chunk("JUNK", Bytes(length - 8, 0)); }

TEST(WavSave, ATagThatFitsKeepsItsChunkWhereItIsUnderTheLowerCaseName) {
    // Before "data" or after it, under either name, with an odd length: the
    // same length of frames fills the old chunk exactly.
    const Bytes old_tag = id3v24_tag({text_frame("TIT2", "Old"), text_frame("TCON", "Jazz")}, 0);
    const Bytes new_tag = id3v24_tag({text_frame("TIT2", "Old"), text_frame("TCON", "Rock")}, 0);
    ASSERT_EQ(old_tag.size() % 2, 1u);
    const Bytes info = info_list({f("INAM", "Name\0"s)});
    for (std::string_view name : {"ID3 ", "id3 "}) {
        for (bool before_data : {true, false}) {
            SCOPED_TRACE(::testing::Message() << name << (before_data ? " before" : " after") << " data");
            auto file_with = [&](const Bytes& tag_chunk) {
                return before_data ? wav({fmt_chunk(), tag_chunk, info, data_chunk()})
                                   : wav({fmt_chunk(), info, data_chunk(), tag_chunk});
            };
            const Bytes original = file_with(chunk(name, old_tag));
            TaggedFile file = *read(original);
            GenericTag& tag = editable_tag(file);
            ASSERT_EQ(tag.format(), TagFormat::id3v2);
            tag.remove(NamedKey::genre);
            tag.add_text(NamedKey::genre, "Rock");
            // The pad byte is counted in the RIFF size but not in the chunk's.
            EXPECT_EQ(*save(original, file), file_with(chunk("id3 ", new_tag)));
        }
    }
}

TEST(WavSave, ATagThatOutgrowsItsChunkBeforeTheAudioGoesLastAndLeavesAFiller) {
    const Bytes old_tag = id3v24_tag({text_frame("TIT2", "Old")}, 0);
    const Bytes old_chunk = chunk("ID3 ", old_tag);
    const Bytes original = wav({fmt_chunk(), old_chunk, data_chunk()});
    TaggedFile file = *read(original);
    GenericTag& tag = editable_tag(file);
    tag.add_text(NamedKey::genre, "Rock");
    const Bytes new_tag = id3v24_tag({text_frame("TIT2", "Old"), text_frame("TCON", "Rock")}, 1024);
    // The old chunk's bytes become zeros in a filler chunk: "data" stays at its offset.
    const Bytes saved = *save(original, file);
    EXPECT_EQ(saved, wav({fmt_chunk(), junk(old_chunk.size()), data_chunk(), chunk("id3 ", new_tag)}));

    // The next edit fits the appended chunk's padding; one without frames cuts it.
    TaggedFile again = *read(saved);
    editable_tag(again).add_text(NamedKey::integer_bpm, "99");
    EXPECT_EQ(save(saved, again)->size(), saved.size());
    editable_tag(again).items().clear();
    EXPECT_EQ(*save(saved, again), wav({fmt_chunk(), junk(old_chunk.size()), data_chunk()}));
}

TEST(WavSave, ATagWithoutFramesTakesItsChunkOutAndFixesTheSize) {
    // Before "data" the chunk becomes a filler of its length; last, it is cut.
    const Bytes tag_chunk = chunk("ID3 ", id3v24_tag({text_frame("TBPM", "120")}, 0));
    const std::vector<std::pair<Bytes, Bytes>> cases = {
        {wav({fmt_chunk(), tag_chunk, data_chunk()}), wav({fmt_chunk(), junk(tag_chunk.size()), data_chunk()})},
        {wav({fmt_chunk(), data_chunk(), tag_chunk}), wav({fmt_chunk(), data_chunk()})},
    };
    for (const auto& [original, want] : cases) {
        TaggedFile file = *read(original);
        editable_tag(file).remove(NamedKey::integer_bpm);
        EXPECT_EQ(*save(original, file), want);
    }

    // No chunk and no frames: nothing to write but a wrong RIFF size.
    Bytes wrong_size = wav({fmt_chunk(), data_chunk()});
    wrong_size[4] = 0;
    TaggedFile empty = *read(wrong_size);
    editable_tag(empty);
    EXPECT_EQ(*save(wrong_size, empty), wav({fmt_chunk(), data_chunk()}));
}

TEST(WavSave, TheEditedTagStaysTheFirstOfSeveralId3Chunks) {
    // Two taggers' chunks: the first is the file's tag, the second (odd size,
    // its pad byte left out at the end of the file) stays behind it.
    Bytes first = id3v24_tag({text_frame("TIT2", "First"), text_frame("TBPM", "90")}, 2);
    Bytes second = id3v24_tag({text_frame("TIT2", "Second"), text_frame("TCON", "Jazz")}, 1);
    ASSERT_EQ(second.size() % 2, 1u);
    Bytes info = info_list({f("INAM", "Name\0"s)});
    Bytes original = wav({fmt_chunk(), chunk("ID3 ", first), data_chunk(), info, chunk("ID3 ", second, false)});

    TaggedFile file = *read(original);
    GenericTag& tag = editable_tag(file);
    ASSERT_EQ(tag.format(), TagFormat::id3v2);
    EXPECT_EQ(tag.items().front(), (GenericItem{NamedKey::title, TextValue{"First"}}));
    // Outgrown, the tag goes last and the second chunk is moved, as it is, behind it.
    tag.add_text(NamedKey::genre, "Rock");
    Bytes got = *save(original, file);
    EXPECT_EQ(got, wav({fmt_chunk(), junk(chunk("ID3 ", first).size()), data_chunk(), info,
                        chunk("id3 ", id3v24_tag({text_frame("TIT2", "First"), text_frame("TBPM", "90"),
                                                  text_frame("TCON", "Rock")},
                                                 1024)),
                        chunk("ID3 ", second)}));
    // The next run reads the edited tag.
    TaggedFile again = *read(got);
    EXPECT_EQ(editable_tag(again).items(), tag.items());

    // A tag left without frames still stands in front of the others, in its
    // own chunk, which the frameless tag fills.
    tag.items().clear();
    EXPECT_EQ(*save(original, file), wav({fmt_chunk(), chunk("id3 ", id3v24_tag({}, first.size() - 10)), data_chunk(),
                                          info, chunk("ID3 ", second, false)}));
}

TEST(WavSave, ANewTagIsAppendedAfterRestoringAMissingPadByte) {
    // The last chunk lacks its pad byte whether or not an ID3v2 chunk before
    // it (outgrown: TIT2 "T" is shorter than TBPM "128") leaves a filler.
    const Bytes old_chunk = chunk("ID3 ", id3v24_tag({text_frame("TIT2", "T")}, 0));
    const Bytes appended = chunk("id3 ", id3v24_tag({text_frame("TBPM", "128")}, 1024));
    const std::vector<std::pair<Bytes, Bytes>> cases = {
        {wav({fmt_chunk(), data_chunk(5, false)}), wav({fmt_chunk(), data_chunk(5), appended})},
        {wav({fmt_chunk(), old_chunk, data_chunk(5, false)}),
         wav({fmt_chunk(), junk(old_chunk.size()), data_chunk(5), appended})},
    };
    for (const auto& [original, want] : cases) {
        TaggedFile file = *read(original);
        GenericTag& tag = editable_tag(file);
        ASSERT_EQ(tag.format(), TagFormat::id3v2);
        tag.items().clear();
        tag.add_text(NamedKey::integer_bpm, "128");
        EXPECT_EQ(*save(original, file), want);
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
            const Bytes appended = chunk("id3 ", id3v24_tag({frames}, 1024));
            EXPECT_EQ(saved, tagged ? wav({fmt_chunk(), junk(old_tag.size()), data_chunk(), appended, trailing})
                                    : wav({fmt_chunk(), data_chunk(), appended, trailing}));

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

    // Grown before the audio: the audio moves once, behind a filler of room.
    tag.add_text(NamedKey::rating, "204");
    tag.remove(NamedKey::genre);
    tag.add_text(NamedKey::genre, "Ambient");
    Bytes new_list =
        info_list({f("INAM", "Name\0"s), f("IGNR", "Ambient\0"s), f("ISFT", "enc\0"s), f("IRTD", "204\0"s)});
    EXPECT_EQ(*save(original, file),
              wav({fmt_chunk(), chunk("LIST", to_bytes("adtl")), new_list, junk(1032), data_chunk()}));

    // Fields without a key stay when every item goes; a list left with no
    // field at all goes. Either way a filler takes up what the list gave up.
    tag.items().clear();
    const Bytes kept = info_list({f("ISFT", "enc\0"s)});
    EXPECT_EQ(*save(original, file), wav({fmt_chunk(), chunk("LIST", to_bytes("adtl")), kept,
                                          junk(old_list.size() - kept.size()), data_chunk()}));
    Bytes genre_only = wav({fmt_chunk(), info_list({f("IGNR", "Jazz\0"s)}), data_chunk()});
    TaggedFile cleared = *read(genre_only);
    editable_tag(cleared).remove(NamedKey::genre);
    EXPECT_EQ(*save(genre_only, cleared),
              wav({fmt_chunk(), junk(info_list({f("IGNR", "Jazz\0"s)}).size()), data_chunk()}));
}

// The list as ffmpeg writes it, before the audio, edited again and again:
// the first edit that outgrows it moves the audio, and its filler takes up the
// growth of the edits after it, which leave "data" where it is.
TEST(WavSave, AFillerAfterTheInfoListKeepsTheAudioInPlace) {
    const Bytes ffmpeg_like = wav({fmt_chunk(), info_list({f("IGNR", "Jazz\0"s), f("ISFT", "Lavf\0"s)}), data_chunk()});
    const Bytes data_id = B("data");
    const auto data_offset = [&](const Bytes& file) {
        return static_cast<std::size_t>(std::search(file.begin(), file.end(), data_id.begin(), data_id.end()) -
                                        file.begin());
    };
    Bytes current = ffmpeg_like;
    std::size_t moved_to = 0;
    for (const std::string& genre : std::vector<std::string>{"Trip Hop", "Trip Hop, longer", "Trip Hop, longer still",
                                                             "Ambient", "Trip Hop and more", std::string(900, 'x')}) {
        SCOPED_TRACE(genre.size());
        TaggedFile file = *read(current);
        GenericTag& tag = editable_tag(file);
        ASSERT_EQ(tag.format(), TagFormat::riff_info);
        tag.remove(NamedKey::genre);
        tag.add_text(NamedKey::genre, genre);
        const Bytes saved = *save(current, file);
        if (moved_to == 0) {
            moved_to = data_offset(saved);
            EXPECT_EQ(moved_to, data_offset(ffmpeg_like) + 8 + 1024 + 4);  // "Trip Hop\0" is 4 bytes past "Jazz\0"
        }
        EXPECT_EQ(data_offset(saved), moved_to);
        EXPECT_EQ(saved.size(), current.size() + (current == ffmpeg_like ? 8 + 1024 + 4 : 0));
        EXPECT_EQ(read(saved)->tags.front().items().front(), (GenericItem{NamedKey::genre, TextValue{genre}}));
        current = saved;
    }

    // A list that leaves less room than a filler chunk's header moves the
    // audio again, with new room; a list that ends the file has no filler.
    const Bytes list = info_list({f("IGNR", "Jazz\0"s)});
    const Bytes tight = wav({fmt_chunk(), list, junk(8), data_chunk()});
    TaggedFile file = *read(tight);
    editable_tag(file).remove(NamedKey::genre);
    editable_tag(file).add_text(NamedKey::genre, "Jazz, Trip Hop");  // 10 bytes more: 2 short of the room
    EXPECT_EQ(*save(tight, file),
              wav({fmt_chunk(), info_list({f("IGNR", "Jazz, Trip Hop\0"s)}), junk(1032), data_chunk()}));
    const Bytes last = wav({fmt_chunk(), data_chunk(), list});
    file = *read(last);
    editable_tag(file).remove(NamedKey::genre);
    editable_tag(file).add_text(NamedKey::genre, "Trip Hop");
    EXPECT_EQ(*save(last, file), wav({fmt_chunk(), data_chunk(), info_list({f("IGNR", "Trip Hop\0"s)})}));
}

TEST(WavSave, SavingTwiceGivesTheSameBytes) {
    Bytes original = wav({fmt_chunk(), chunk("ID3 ", id3v24_tag({text_frame("TIT2", "T")}, 300)), data_chunk(),
                          info_list({f("IART", "A\0"s)})});
    TaggedFile file = *read(original);
    editable_tag(file).add_text(NamedKey::genre, "Rock");
    Bytes first = *save(original, file);
    Bytes second = *save(first, *read(first));
    EXPECT_EQ(first, second);
}

}  // namespace
}  // namespace tw
