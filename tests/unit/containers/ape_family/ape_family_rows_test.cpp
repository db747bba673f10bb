// Monkey's Audio, Musepack and WavPack files on the generic road: the stream
// checks, and the APE tag, ID3v1 record and leading ID3v2 tag they carry.
#include <gtest/gtest.h>

#include "containers/ape_family/ape_family_rows.h"
#include "containers/content_check.h"
#include "containers/mpeg/mpeg_row.h"
#include "containers/tag_save.h"
#include "core/byte_writer.h"
#include "core/messages.h"
#include "disk/file_image.h"
#include "support/ape_bytes.h"
#include "support/generic_save.h"
#include "support/id3v1_bytes.h"
#include "support/id3v2_bytes.h"
#include "tags/ape_tag.h"
#include "tags/id3v1.h"
#include "tags/id3v2/writer.h"

namespace tw {
namespace {

using namespace tw::testing;

struct MonkeysFields {
    std::uint16_t version = 3990;
    std::uint32_t descriptor_size = 52;
    std::uint16_t bits = 16;
    std::uint16_t channels = 2;
    std::uint32_t sample_rate = 44100;
};

// Descriptor and header (version 3980 on), a seek table of one frame, a frame.
Bytes monkeys(MonkeysFields m = {}) {
    Bytes out = to_bytes("MAC ");
    put_le16(out, m.version);
    put_le16(out, 0);
    for (std::uint32_t v : {m.descriptor_size, 24u, 4u, 0u, 16u, 0u, 0u}) put_le32(out, v);
    out.resize(52, 0);  // the MD5
    for (std::uint16_t v : {std::uint16_t{2000}, std::uint16_t{32}}) put_le16(out, v);
    for (std::uint32_t v : {73728u, 100u, 1u}) put_le32(out, v);
    put_le16(out, m.bits);
    put_le16(out, m.channels);
    put_le32(out, m.sample_rate);
    put_le32(out, 80);
    out.resize(out.size() + 16, 0);
    return out;
}

// The header of versions before 3980: compression, flags, channels, sample rate, ...
Bytes old_monkeys() {
    Bytes out = to_bytes("MAC ");
    for (std::uint16_t v : {std::uint16_t{3970}, std::uint16_t{2000}, std::uint16_t{0}, std::uint16_t{1}})
        put_le16(out, v);
    for (std::uint32_t v : {32000u, 0u, 0u, 1u, 100u}) put_le32(out, v);
    out.resize(out.size() + 16, 0);
    return out;
}

Bytes packet(std::string_view key, const Bytes& payload) {
    Bytes out = to_bytes(key);
    out.push_back(static_cast<std::uint8_t>(3 + payload.size()));
    append(out, payload);
    return out;
}
Bytes stream_header(std::uint8_t version) { return packet("SH", Bytes{1, 2, 3, 4, version, 0x80, 0x10, 0x01}); }
Bytes sv8(std::initializer_list<Bytes> packets) { return concat({to_bytes("MPCK"), concat(packets)}); }
Bytes sv7(std::uint8_t version = 0x17) { return concat({to_bytes("MP+"), Bytes{version}, Bytes(40, 0x33)}); }

Bytes wavpack(std::uint16_t version = 0x410, std::uint32_t block_size = 56) {
    Bytes out = to_bytes("wvpk");
    put_le32(out, block_size);
    put_le16(out, version);
    out.resize(64, 0x44);
    return out;
}

Bytes empty_id3v2() { return {'I', 'D', '3', 4, 0, 0, 0, 0, 0, 6, 0, 0, 0, 0, 0, 0}; }
Bytes id3v2_with_a_frame() { return id3v24_tag({frame24("TIT2", text_body("T"))}, 8); }
Bytes id3v1_record() { return testing::id3v1_record({{id3v1_at::title, "V1"}}); }
ApeText text_item(std::string_view key, std::string_view value, bool read_only = false) {
    return {key, value, read_only};
}

Result<TaggedFile> read(const ApeFamilyMember* member, const Bytes& bytes) {
    return read_ape_family_generic(MemorySource(bytes), *member);
}

Result<Bytes> save(const Bytes& original, const TaggedFile& file) { return testing::save_generic(original, file); }

TEST(ApeFamilyReader, ChecksEachStreamHeader) {
    const std::vector<std::tuple<const ApeFamilyMember*, Bytes, std::string>> refused = {
        {&kMonkeysAudio, to_bytes("MAC \xD0\x07"), "Ape: The stream header is cut short"},
        {&kMonkeysAudio, wavpack(), "Ape: File is not a Monkey's Audio stream"},
        {&kMonkeysAudio, monkeys({.channels = 0}), "Ape: The stream header describes no audio"},
        {&kMonkeysAudio, monkeys({.sample_rate = 0}), "Ape: The stream header describes no audio"},
        {&kMonkeysAudio, monkeys({.bits = 12}), "Ape: The stream header names an unknown sample size"},
        {&kMonkeysAudio, monkeys({.descriptor_size = 20}), "Ape: The stream descriptor is invalid"},
        {&kMusepack, sv8({packet("RG", Bytes(8, 0)), packet("AP", Bytes(4, 0))}), "Mpc: File has no stream header"},
        {&kMusepack, sv8({stream_header(7)}), "Mpc: The stream header is invalid"},
        {&kMusepack, sv7(0x06), "Mpc: The stream version is not supported"},
        {&kMusepack, to_bytes("MP+\x07"), "Mpc: The stream header is cut short"},
        {&kMusepack, to_bytes("MP+"), "Mpc: The stream header is cut short"},
        {&kMusepack, monkeys(), "Mpc: File is not a Musepack stream"},
        {&kWavPack, concat({empty_id3v2(), wavpack()}), "WavPack: File is not a WavPack stream"},
        {&kWavPack, wavpack(0x300), "WavPack: The stream version is not supported"},
        {&kWavPack, wavpack(0x410, 200), "WavPack: The first block is invalid"},
    };
    for (const auto& [c, bytes, message] : refused) {
        auto got = read(c, bytes);
        ASSERT_FALSE(got) << message;
        EXPECT_EQ(got.error().message, message);
    }
    const std::vector<std::pair<const ApeFamilyMember*, Bytes>> accepted = {
        {&kMonkeysAudio, monkeys()},
        {&kMonkeysAudio, old_monkeys()},
        {&kMusepack, sv8({packet("RG", Bytes(8, 0)), stream_header(8), packet("AP", Bytes(4, 0))})},
        {&kMusepack, sv7()},
        {&kMusepack, concat({id3v2_with_a_frame(), sv8({stream_header(8)})})},
        {&kWavPack, wavpack()},
    };
    for (const auto& [c, bytes] : accepted) {
        auto got = read(c, bytes);
        EXPECT_TRUE(got) << c->row->name << ": " << got.error().message;
    }
}

TEST(ApeFamilySave, TheApeTagGoesAheadOfTheRecordAndKeepsReadOnlyItems) {
    Bytes original =
        concat({wavpack(),
                ape_text_tag({text_item("Title", "T"), text_item("Source", "CD", true), text_item("Genre", "Jazz")}),
                id3v1_record()});
    TaggedFile file = *read(&kWavPack, original);
    ASSERT_EQ(file.tags.size(), 2u);
    GenericTag& tag = editable_tag(file);
    ASSERT_EQ(tag.format(), TagFormat::ape);

    tag.remove(NamedKey::genre);
    EXPECT_TRUE(tag.add_text(NamedKey::genre, "Ambient"));
    EXPECT_TRUE(tag.add_text(std::string("BPM"), "120"));
    EXPECT_FALSE(tag.add_text(NamedKey::rating, "204"));  // no field for it
    EXPECT_TRUE(tag.add_text(std::string("----:com.apple.iTunes:RATING"), "204"));

    Bytes want_tag = ape_text_tag({text_item("Title", "T"), text_item("Genre", "Ambient"), text_item("BPM", "120"),
                                   text_item("----:com.apple.iTunes:RATING", "204"), text_item("Source", "CD", true)});
    EXPECT_EQ(*save(original, file), concat({wavpack(), want_tag, id3v1_record()}));
}

TEST(ApeFamilySave, AFileWithoutTagsGetsAnApeTagAtTheEnd) {
    for (const ApeFamilyMember* c : {&kMusepack, &kMonkeysAudio}) {
        // The ID3v2 tag before a Musepack stream stays where it is.
        Bytes original = c == &kMusepack ? concat({id3v2_with_a_frame(), sv7()}) : monkeys();
        TaggedFile file = *read(c, original);
        GenericTag& tag = editable_tag(file);
        ASSERT_EQ(tag.format(), TagFormat::ape) << c->row->name;
        tag.add_text(NamedKey::genre, "Rock");
        EXPECT_EQ(*save(original, file), concat({original, ape_text_tag({text_item("Genre", "Rock")})}));
    }
}

// A leading ID3v2 tag is never the edited one: without frames it goes; with
// frames it stays byte for byte, or is rewritten in its own room where the
// edit changed it, the stream keeping its place.
TEST(ApeFamilySave, ALeadingId3v2TagGoesWhenEmptyStaysWhenUnchangedAndKeepsItsRoom) {
    Bytes tag = ape_text_tag({text_item("Title", "T")});
    Bytes empty = concat({empty_id3v2(), monkeys(), tag});
    TaggedFile file = *read(&kMonkeysAudio, empty);
    ASSERT_EQ(file.tags.size(), 2u);
    EXPECT_EQ(file.tags[0].format(), TagFormat::id3v2);
    EXPECT_EQ(*save(empty, file), concat({monkeys(), tag}));

    for (const ApeFamilyMember* c : {&kMonkeysAudio, &kMusepack}) {
        SCOPED_TRACE(c->row->name);
        const Bytes stream = c == &kMusepack ? sv7() : monkeys();
        const Bytes framed = concat({id3v2_with_a_frame(), stream});
        TaggedFile only_id3 = *read(c, framed);
        ASSERT_EQ(only_id3.tags.size(), 1u);
        GenericTag& edited = editable_tag(only_id3);
        ASSERT_EQ(edited.format(), TagFormat::ape);  // not the ID3v2 tag, which it cannot take
        edited.add_text(NamedKey::genre, "Rock");
        EXPECT_EQ(*save(framed, only_id3), concat({framed, ape_text_tag({text_item("Genre", "Rock")})}));

        TaggedFile changed = *read(c, framed);
        changed.tags[0].add_text(NamedKey::title, "U");  // fits the tag's room
        const Bytes saved = *save(framed, changed);
        ASSERT_EQ(saved.size(), framed.size());
        EXPECT_EQ(Bytes(saved.begin() + static_cast<std::ptrdiff_t>(id3v2_with_a_frame().size()), saved.end()), stream);
        const TaggedFile again = *read(c, saved);
        ASSERT_EQ(again.tags.size(), 1u);
        EXPECT_EQ(again.tags[0].items(), (std::vector{GenericItem{NamedKey::title, TextValue{"U"}}}));
    }
}

// --- Musepack stream versions 4 to 6 -----------------------------------------

struct EarlyFields {
    unsigned version = 5;
    std::vector<std::uint32_t> bodies = {300, 517, 64, 200};    // bits of each frame's body
    std::optional<std::uint32_t> stated_frames = std::nullopt;  // else one a frame
    unsigned highest_band = 3;
    unsigned bit_rate = 0;
    bool intensity_stereo = false;
    unsigned block_size = 1;
};

// The stream as 32-bit words read from the top bit down, stored little-endian.
// The bodies are all ones, so the bytes hold 0xFF 0xFF: MPEG frame syncs.
Bytes early_musepack(EarlyFields f = {}) {
    std::vector<bool> bits;
    auto put = [&](std::uint64_t value, unsigned width) {
        for (unsigned i = width; i-- > 0;) bits.push_back(((value >> i) & 1) != 0);
    };
    put((std::uint64_t{f.bit_rate} << 23) | (std::uint64_t{f.intensity_stereo} << 22) | (1u << 21) | (f.version << 11) |
            (f.highest_band << 6) | f.block_size,
        32);
    put(f.stated_frames.value_or(static_cast<std::uint32_t>(f.bodies.size())), f.version == 4 ? 16 : 32);
    for (std::uint32_t body : f.bodies) {
        put(body, 20);
        bits.insert(bits.end(), body, true);
    }
    bits.resize((bits.size() + 31) / 32 * 32, false);
    Bytes out;
    for (std::size_t at = 0; at < bits.size(); at += 32) {
        std::uint32_t word = 0;
        for (std::size_t i = 0; i < 32; ++i) word = (word << 1) | (bits[at + i] ? 1u : 0u);
        put_le32(out, word);
    }
    return out;
}

Bytes without_last_bytes(Bytes b, std::size_t n) {
    b.resize(b.size() - n);
    return b;
}

TEST(ApeFamilyReader, ReadsMusepackOfVersionsFourToSixByTheirHeaderWordAndFrames) {
    const Bytes tag = ape_text_tag({text_item("Genre", "Jazz")});
    // Versions 4 and 5 count one broken frame more than decoders play: a last
    // frame cut short is no fault. The stream must end before the tags.
    const std::vector<std::pair<std::string, Bytes>> accepted = {
        {"version 4", early_musepack({.version = 4})},
        {"version 5", early_musepack()},
        {"version 6", early_musepack({.version = 6})},
        {"behind an ID3v2 tag", concat({id3v2_with_a_frame(), early_musepack()})},
        {"before an APE tag and an ID3v1 record", concat({early_musepack(), tag, id3v1_record()})},
        {"its uncounted last frame cut short", without_last_bytes(early_musepack({.bodies = {300, 517, 2000}}), 200)},
    };
    for (const auto& [name, bytes] : accepted) {
        auto got = read(&kMusepack, bytes);
        EXPECT_TRUE(got) << name << ": " << got.error().message;
    }

    const std::string not_musepack = "Mpc: File is not a Musepack stream";
    const std::string past_end = "Mpc: The stream runs past the end of the file or into its tags";
    const Bytes six = early_musepack({.version = 6});
    const std::vector<std::tuple<std::string, Bytes, std::string>> refused = {
        {"version 7 without its signature", early_musepack({.version = 7}), not_musepack},
        {"version 3", early_musepack({.version = 3}), not_musepack},
        {"a constant bit rate", early_musepack({.bit_rate = 128}), not_musepack},
        {"intensity stereo", early_musepack({.intensity_stereo = true}), not_musepack},
        {"a block size of 2", early_musepack({.block_size = 2}), not_musepack},
        {"the header word alone", without_last_bytes(early_musepack(), early_musepack().size() - 4), not_musepack},
        {"one frame counted in version 5", early_musepack({.bodies = {300}}),
         "Mpc: The stream header counts no frames"},
        {"no frame counted in version 6", early_musepack({.version = 6, .stated_frames = 0}),
         "Mpc: The stream header counts no frames"},
        {"a body too short for four bands", early_musepack({.bodies = {300, 3, 64}}),
         "Mpc: A frame of the stream is too short to be one"},
        // Too few bits after the last body for another frame's length.
        {"frames counted past the end",
         early_musepack({.version = 6, .bodies = {300, 517, 64, 213}, .stated_frames = 5}), past_end},
        {"the last frame cut short", without_last_bytes(six, 4), past_end},
        // Its last words are missing and a tag follows: a tag written in place
        // of that one would overwrite what the frames count as theirs.
        {"the last frame running into the tag", concat({without_last_bytes(six, 8), tag}), past_end},
    };
    for (const auto& [name, bytes, message] : refused) {
        auto got = read(&kMusepack, bytes);
        ASSERT_FALSE(got) << name;
        EXPECT_EQ(got.error().message, message) << name;
    }
}

TEST(ContentCheck, TellsMusepackOfVersionsFourToSixFromAFrameSyncInItsFrames) {
    const std::vector<std::tuple<std::string, Bytes, const ContainerRow*>> cases = {
        {"version 5", early_musepack(), &kMusepackRow},
        {"version 4 behind an ID3v2 tag", concat({empty_id3v2(), early_musepack({.version = 4})}), &kMusepackRow},
        // A header word whose frames do not fit the file is no Musepack
        // stream: the frame syncs in the bytes after it are then taken.
        {"frames past the end", without_last_bytes(early_musepack(), 40), &kMpegRow},
        {"a header word alone", without_last_bytes(early_musepack(), early_musepack().size() - 8), nullptr},
    };
    for (const auto& [name, bytes, want] : cases) {
        auto got = detect_container(MemorySource(bytes));
        if (want) {
            ASSERT_TRUE(got) << name << ": " << got.error().message;
            EXPECT_EQ((*got)->name, want->name) << name;
        } else {
            ASSERT_FALSE(got) << name;
            EXPECT_EQ(got.error().message, kNoFormat) << name;
        }
    }
}

// --- Monkey's Audio streams that count no frames -------------------------------

struct EmptyMonkeysFields {
    std::uint32_t seek_table = 0;
    std::uint32_t wav_header = 44;
    std::uint32_t frame_data = 0;
    std::uint32_t wav_trailer = 0;
    std::size_t bytes_after = 0;  // beyond what the descriptor states
};

// Descriptor, header (0 frames), and the parts the descriptor states, filled with 0x5A.
Bytes empty_monkeys(EmptyMonkeysFields f = {}) {
    Bytes out = to_bytes("MAC ");
    put_le16(out, 3990);
    put_le16(out, 0);
    for (std::uint32_t v : {52u, 24u, f.seek_table, f.wav_header, f.frame_data, 0u, f.wav_trailer}) put_le32(out, v);
    out.resize(52, 0);
    for (std::uint16_t v : {std::uint16_t{2000}, std::uint16_t{0}}) put_le16(out, v);
    for (std::uint32_t v : {73728u, 0u, 0u}) put_le32(out, v);
    for (std::uint16_t v : {std::uint16_t{16}, std::uint16_t{2}}) put_le16(out, v);
    put_le32(out, 44100);
    out.resize(out.size() + f.seek_table + f.wav_header + f.frame_data + f.wav_trailer + f.bytes_after, 0x5A);
    return out;
}

// The header of versions before 3980 with flags for a peak level (4) and a
// count of seek entries (16), that count (0), and a stored WAV header.
Bytes old_empty_monkeys(std::size_t bytes_after = 0) {
    Bytes out = to_bytes("MAC ");
    for (std::uint16_t v : {std::uint16_t{3970}, std::uint16_t{2000}, std::uint16_t{4 | 16}, std::uint16_t{2}})
        put_le16(out, v);
    for (std::uint32_t v : {44100u, 44u, 0u, 0u, 0u, 0x1234u, 0u}) put_le32(out, v);
    out.resize(out.size() + 44 + bytes_after, 0x5A);
    return out;
}

TEST(ApeFamilyReader, AMonkeysAudioStreamWithoutFramesIsReadWhenOnlyTagsFollowIt) {
    const Bytes tag = ape_text_tag({text_item("Genre", "Jazz")});
    const std::vector<std::pair<std::string, Bytes>> accepted = {
        {"a stored WAV header", empty_monkeys()},
        {"a seek table and trailing WAV data", empty_monkeys({.seek_table = 8, .wav_trailer = 10})},
        {"an APE tag and an ID3v1 record", concat({empty_monkeys(), tag, id3v1_record()})},
        {"behind an empty ID3v2 tag", concat({empty_id3v2(), empty_monkeys()})},
        {"the header before version 3980", old_empty_monkeys()},
    };
    for (const auto& [name, bytes] : accepted) {
        auto got = read(&kMonkeysAudio, bytes);
        EXPECT_TRUE(got) << name << ": " << got.error().message;
    }

    const std::string unfinished =
        "Ape: The stream header counts no frames, but data that may be unfinished audio "
        "follows it";
    const std::string past_end = "Ape: The stream runs past the end of the file or into its tags";
    const std::vector<std::tuple<std::string, Bytes, std::string>> refused = {
        {"frame data stated", empty_monkeys({.frame_data = 16}), unfinished},
        {"bytes after the stated parts", empty_monkeys({.bytes_after = 16}), unfinished},
        {"bytes between the stream and its tag", concat({empty_monkeys({.bytes_after = 1}), tag}), unfinished},
        {"the old header, bytes after it", old_empty_monkeys(16), unfinished},
        {"a WAV header past the end", without_last_bytes(empty_monkeys(), 1), past_end},
        {"trailing WAV data running into the tag",
         concat({without_last_bytes(empty_monkeys({.wav_trailer = 4}), 4), tag}), past_end},
    };
    for (const auto& [name, bytes, message] : refused) {
        auto got = read(&kMonkeysAudio, bytes);
        ASSERT_FALSE(got) << name;
        EXPECT_EQ(got.error().message, message) << name;
    }
}

TEST(ApeFamilySave, TheTagOfAnEarlyMusepackOrAFramelessMonkeysStreamGoesAfterTheStream) {
    const Bytes old_tag = ape_text_tag({text_item("Title", "T"), text_item("Genre", "Jazz")});
    const Bytes new_tag = ape_text_tag({text_item("Title", "T"), text_item("Genre", "Rock")});
    const Bytes genre_only = ape_text_tag({text_item("Genre", "Rock")});
    const std::vector<std::tuple<const ApeFamilyMember*, Bytes, Bytes>> cases = {
        {&kMusepack, early_musepack({.version = 4}), concat({early_musepack({.version = 4}), genre_only})},
        {&kMusepack, concat({early_musepack(), old_tag, id3v1_record()}),
         concat({early_musepack(), new_tag, id3v1_record()})},
        {&kMonkeysAudio, empty_monkeys(), concat({empty_monkeys(), genre_only})},
        {&kMonkeysAudio, concat({empty_monkeys(), old_tag}), concat({empty_monkeys(), new_tag})},
    };
    for (const auto& [c, original, want] : cases) {
        TaggedFile file = *read(c, original);
        GenericTag& tag = editable_tag(file);
        ASSERT_EQ(tag.format(), TagFormat::ape);
        tag.add_text(NamedKey::genre, "Rock");
        auto got = save(original, file);
        ASSERT_TRUE(got) << c->row->name << ": " << got.error().message;
        EXPECT_EQ(*got, want) << c->row->name;
    }
}

}  // namespace
}  // namespace tw
