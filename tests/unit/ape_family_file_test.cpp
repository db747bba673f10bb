// Monkey's Audio, Musepack and WavPack files on the generic road: the stream
// checks, and the APE tag, ID3v1 record and leading ID3v2 tag they carry.
#include <gtest/gtest.h>

#include "containers/tag_save.h"
#include "core/byte_writer.h"
#include "disk/file_image.h"
#include "edit/plan_edit.h"
#include "edit/readers/generic_readers.h"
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
    for (std::uint16_t v : {std::uint16_t{3970}, std::uint16_t{2000}, std::uint16_t{0}, std::uint16_t{1}}) put_le16(out, v);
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
ApeText text_item(std::string_view key, std::string_view value, bool read_only = false) { return {key, value, read_only}; }

Result<TaggedFile> read(Container c, const Bytes& bytes) { return read_ape_family_generic(MemorySource(bytes), c); }

Result<Bytes> save(const Bytes& original, const TaggedFile& file) { return testing::save_generic(original, file); }

TEST(ApeFamilyReader, ChecksEachStreamHeader) {
    using C = Container;
    const std::vector<std::tuple<Container, Bytes, std::string>> refused = {
        {C::ape, to_bytes("MAC \xD0\x07"), "Ape: The stream header is cut short"},
        {C::ape, wavpack(), "Ape: File is not a Monkey's Audio stream"},
        {C::ape, monkeys({.channels = 0}), "Ape: The stream header describes no audio"},
        {C::ape, monkeys({.sample_rate = 0}), "Ape: The stream header describes no audio"},
        {C::ape, monkeys({.bits = 12}), "Ape: The stream header names an unknown sample size"},
        {C::ape, monkeys({.descriptor_size = 20}), "Ape: The stream descriptor is invalid"},
        {C::musepack, sv8({packet("RG", Bytes(8, 0)), packet("AP", Bytes(4, 0))}), "Mpc: File has no stream header"},
        {C::musepack, sv8({stream_header(7)}), "Mpc: The stream header is invalid"},
        {C::musepack, sv7(0x06), "Mpc: The stream version is not supported"},
        {C::musepack, to_bytes("MP+\x07"), "Mpc: The stream header is cut short"},
        {C::musepack, to_bytes("MP+"), "Mpc: The stream header is cut short"},
        {C::musepack, monkeys(), "Mpc: File is not a Musepack stream"},
        {C::wavpack, concat({empty_id3v2(), wavpack()}), "WavPack: File is not a WavPack stream"},
        {C::wavpack, wavpack(0x300), "WavPack: The stream version is not supported"},
        {C::wavpack, wavpack(0x410, 200), "WavPack: The first block is invalid"},
    };
    for (const auto& [c, bytes, message] : refused) {
        auto got = read(c, bytes);
        ASSERT_FALSE(got) << message;
        EXPECT_EQ(got.error().message, message);
    }
    const std::vector<std::pair<Container, Bytes>> accepted = {
        {C::ape, monkeys()},
        {C::ape, old_monkeys()},
        {C::musepack, sv8({packet("RG", Bytes(8, 0)), stream_header(8), packet("AP", Bytes(4, 0))})},
        {C::musepack, sv7()},
        {C::musepack, concat({id3v2_with_a_frame(), sv8({stream_header(8)})})},
        {C::wavpack, wavpack()},
    };
    for (const auto& [c, bytes] : accepted) {
        auto got = read(c, bytes);
        EXPECT_TRUE(got) << container_name(c) << ": " << got.error().message;
    }
}

TEST(ApeFamilySave, TheApeTagGoesAheadOfTheRecordAndKeepsReadOnlyItems) {
    Bytes original = concat({wavpack(), ape_text_tag({text_item("Title", "T"), text_item("Source", "CD", true),
                                                 text_item("Genre", "Jazz")}),
                             id3v1_record()});
    TaggedFile file = *read(Container::wavpack, original);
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
    for (Container c : {Container::musepack, Container::ape}) {
        // The ID3v2 tag before a Musepack stream stays where it is.
        Bytes original = c == Container::musepack ? concat({id3v2_with_a_frame(), sv7()}) : monkeys();
        TaggedFile file = *read(c, original);
        GenericTag& tag = editable_tag(file);
        ASSERT_EQ(tag.format(), TagFormat::ape) << container_name(c);
        tag.add_text(NamedKey::genre, "Rock");
        EXPECT_EQ(*save(original, file), concat({original, ape_text_tag({text_item("Genre", "Rock")})}));
    }
}

TEST(ApeFamilySave, AMonkeysAudioFileLosesAnEmptyId3v2TagButCannotKeepFrames) {
    Bytes tag = ape_text_tag({text_item("Title", "T")});
    Bytes empty = concat({empty_id3v2(), monkeys(), tag});
    TaggedFile file = *read(Container::ape, empty);
    ASSERT_EQ(file.tags.size(), 2u);
    EXPECT_EQ(file.tags[0].format(), TagFormat::id3v2);
    EXPECT_EQ(*save(empty, file), concat({monkeys(), tag}));

    Bytes with_frames = concat({id3v2_with_a_frame(), monkeys(), tag});
    TaggedFile refused = *read(Container::ape, with_frames);
    auto got = save(with_frames, refused);
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error().message, "Attempted to write a tag to a format that does not support it");
}

}  // namespace
}  // namespace tw
