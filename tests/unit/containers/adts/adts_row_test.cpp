// Raw AAC in ADTS frames on the generic road: the stream check, the ID3v2 tag
// at the start and the ID3v1 record at the end.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "containers/adts/adts_row.h"
#include "containers/tag_save.h"
#include "disk/file_image.h"
#include "generic/id3v2_mapping.h"
#include "support/generic_save.h"
#include "support/id3v1_bytes.h"
#include "support/id3v2_bytes.h"
#include "tags/id3v1.h"

namespace tw {
namespace {

using namespace tw::testing;

// An ADTS frame without CRC: MPEG-4, AAC LC, one channel, `length` bytes in all.
Bytes adts_frame(std::uint32_t length, unsigned sample_rate_index = 8, std::uint8_t second = 0xF1) {
    Bytes out = {0xFF,
                 second,
                 static_cast<std::uint8_t>(0x40 | (sample_rate_index << 2)),
                 static_cast<std::uint8_t>(0x40 | ((length >> 11) & 3)),
                 static_cast<std::uint8_t>(length >> 3),
                 static_cast<std::uint8_t>(((length & 7) << 5) | 0x1F),
                 0xFC};
    out.resize(std::max<std::size_t>(length, out.size()), 0x21);
    return out;
}
Bytes first_bytes(Bytes bytes, std::size_t n) {
    bytes.resize(n);
    return bytes;
}
Bytes stream() { return concat({adts_frame(20), adts_frame(24), adts_frame(16)}); }

Bytes id3v2_tag(std::string_view genre, std::size_t padding = 40) {
    return id3v24_tag({frame24("TCON", text_body(genre))}, padding);
}
Bytes id3v1_record(std::uint8_t genre = 8) { return testing::id3v1_record({{id3v1_at::title, "V1"}}, genre); }

Result<TaggedFile> read(const Bytes& bytes) { return read_aac_generic(MemorySource(bytes)); }

Result<Bytes> save(const Bytes& original, const TaggedFile& file) { return testing::save_generic(original, file); }

TEST(AdtsReader, FindsAValidFrameOrRefusesTheFile) {
    const std::vector<std::pair<const char*, Bytes>> refused = {
        {"text", to_bytes("this is not audio at all, just some text")},
        {"an MPEG layer III header", concat({adts_frame(20, 8, 0xFB), adts_frame(20, 8, 0xFB)})},
        {"a reserved sample rate", concat({adts_frame(20, 13), adts_frame(20, 13)})},
        {"frames shorter than their header", concat({adts_frame(5), adts_frame(5)})},
        {"no sync after the first frame", concat({adts_frame(20), Bytes(30, 0x55)})},
        {"a frame past the end", first_bytes(adts_frame(40), 30)},
        {"more than 1024 bytes of junk", concat({Bytes(1025, 0), stream()})},
    };
    for (const auto& [name, bytes] : refused) {
        auto got = read(bytes);
        ASSERT_FALSE(got) << name;
        EXPECT_EQ(got.error().message, "Aac: File contains no ADTS frames") << name;
    }
    EXPECT_TRUE(read(concat({Bytes(1024, 0), stream()})));
    EXPECT_TRUE(read(adts_frame(20)));  // a single frame that ends the file
}

TEST(AdtsReader, ReadsTheLeadingTagAndTheId3v1Record) {
    auto file = *read(concat({id3v2_tag("Jazz"), stream(), id3v1_record()}));
    ASSERT_EQ(file.tags.size(), 2u);
    EXPECT_EQ(file.tags[0].format(), TagFormat::id3v2);
    EXPECT_EQ(file.tags[0].items(), (std::vector<GenericItem>{{NamedKey::genre, TextValue{"Jazz"}}}));
    EXPECT_EQ(file.tags[1].format(), TagFormat::id3v1);
    EXPECT_TRUE(read(stream())->tags.empty());
}

TEST(AdtsSave, ReplacesTheLeadingTagAndKeepsTheRecord) {
    Bytes original = concat({id3v2_tag("Jazz"), stream(), id3v1_record()});
    TaggedFile file = *read(original);
    GenericTag& tag = editable_tag(file);
    tag.remove(NamedKey::genre);
    tag.add_text(NamedKey::genre, "Rock");
    // As long as the old genre: the tag keeps its size and the stream its offset.
    EXPECT_EQ(*save(original, file), concat({id3v2_tag("Rock"), stream(), id3v1_record()}));
    tag.remove(NamedKey::genre);
    tag.add_text(NamedKey::genre, std::string(45, 'x'));  // past the padding: rebuilt with the usual padding
    EXPECT_EQ(*save(original, file), concat({id3v2_tag(std::string(45, 'x'), 1024), stream(), id3v1_record()}));

    tag.remove(NamedKey::genre);
    EXPECT_EQ(*save(original, file), concat({stream(), id3v1_record()}));
}

TEST(AdtsSave, AFileWithOnlyARecordHasTheRecordEdited) {
    Bytes original = concat({stream(), id3v1_record()});
    TaggedFile file = *read(original);
    GenericTag& tag = editable_tag(file);
    ASSERT_EQ(tag.format(), TagFormat::id3v1);
    tag.remove(NamedKey::genre);
    tag.add_text(NamedKey::genre, "Rock");
    EXPECT_EQ(*save(original, file), concat({stream(), id3v1_record(17)}));
}

// The committed ffmpeg stream with its mutagen tags: the generic road never
// reaches it from the command line (".aac" takes the MP4 road), so it is
// edited here.
TEST(AdtsSave, EditsTheEncodersStreamAndKeepsItsFrames) {
    const auto path = std::filesystem::path(CORVID_FIXTURES_DIR) / "chunks/tagged.aac";
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << path;
    const Bytes original{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};

    TaggedFile file = *read(original);
    ASSERT_EQ(file.tags.size(), 2u);
    GenericTag& tag = editable_tag(file);
    ASSERT_EQ(tag.format(), TagFormat::id3v2);
    tag.add_text(NamedKey::integer_bpm, "128");
    const Bytes saved = *save(original, file);

    // The encoder's tag (79 bytes: TIT2 "Adts Title" and TCON "Pop", each
    // with a closing terminator, then padding) has room for the new frame, so
    // the stream keeps its offset: the items are written again in UTF-8
    // without terminators, TBPM after them, and the padding fills the rest.
    const std::size_t old_tag_size = 79;
    ASSERT_EQ(Bytes(original.begin(), original.begin() + 10), id3v2_header(4, 0, old_tag_size - 10));
    const Bytes new_tag = id3v24_tag({frame24("TIT2", text_body("Adts Title")), frame24("TCON", text_body("Pop")),
                                      frame24("TBPM", text_body("128"))},
                                     20);
    ASSERT_EQ(new_tag.size(), old_tag_size);
    EXPECT_EQ(saved, new_tag + Bytes(original.begin() + static_cast<std::ptrdiff_t>(old_tag_size), original.end()));
    auto again = *read(saved);
    EXPECT_EQ(again.tags[0].items(), tag.items());
    EXPECT_EQ(again.tags[1].items(), file.tags[1].items());
}

}  // namespace
}  // namespace tw
