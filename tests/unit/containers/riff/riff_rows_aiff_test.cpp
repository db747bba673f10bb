// AIFF and AIFF-C files on the generic road: the reader's checks, the text
// chunks as generic items, and where a save puts the ID3v2 chunk and the text.
#include <gtest/gtest.h>

#include "containers/riff/riff_rows.h"
#include "containers/tag_save.h"
#include "core/byte_writer.h"
#include "disk/file_image.h"
#include "generic/aiff_text_mapping.h"
#include "generic/id3v2_mapping.h"
#include "support/chunk_bytes.h"
#include "support/generic_save.h"
#include "support/id3v2_bytes.h"
#include "tags/id3v2/writer.h"

namespace tw {
namespace {

using namespace std::string_literals;

using namespace tw::testing;

Bytes chunk(std::string_view id, const Bytes& content) { return iff_chunk(id, content); }
Bytes text(std::string_view id, std::string_view content) { return iff_chunk(id, B(content)); }

// Channels, sample frames, sample size, 8000 Hz as an 80-bit float; AIFF-C adds the compression type.
Bytes comm_chunk(std::uint16_t channels = 1, std::uint32_t frames = 3, bool aifc = false) {
    Bytes comm = be16(channels) + be32(frames) + be16(16) + Bytes{0x40, 0x0B, 0xFA, 0, 0, 0, 0, 0, 0, 0};
    return chunk("COMM", aifc ? comm + B("NONE") : comm);
}
Bytes ssnd_chunk() { return chunk("SSND", Bytes{0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6}); }

Bytes aiff(std::initializer_list<Bytes> chunks) { return form("AIFF", chunks); }

Bytes id3v2_tag(std::string_view title, std::size_t padding) {
    return id3v24_tag({frame24("TIT2", text_body(title))}, padding);
}

Result<TaggedFile> read(const Bytes& bytes) { return read_aiff_generic(MemorySource(bytes)); }

Result<Bytes> save(const Bytes& original, const TaggedFile& file) { return testing::save_generic(original, file); }

TEST(AiffReader, RefusesWhatIsNotAnAiffFile) {
    Bytes long_sound = aiff({comm_chunk(), ssnd_chunk()});
    long_sound[long_sound.size() - 15] = 0x7F;  // the SSND size's low byte
    const std::vector<std::pair<Bytes, std::string>> cases = {
        {{}, "Aiff: File is not an AIFF or AIFF-C file"},
        {form("8SVX", {comm_chunk(), ssnd_chunk()}), "Aiff: File is not an AIFF or AIFF-C file"},
        {aiff({ssnd_chunk()}), "Aiff: File has no \"COMM\" chunk"},
        {aiff({chunk("COMM", Bytes(10, 1)), ssnd_chunk()}), "Aiff: The \"COMM\" chunk is too short"},
        {form("AIFC", {comm_chunk(1, 3, false), ssnd_chunk()}), "Aiff: The \"COMM\" chunk is too short"},
        {aiff({comm_chunk(0), ssnd_chunk()}), "Aiff: The \"COMM\" chunk describes no audio"},
        {aiff({comm_chunk(2, 3)}), "Aiff: File has no \"SSND\" chunk"},
        {long_sound, "Aiff: The chunk \"SSND\" runs past the end of the file"},
    };
    for (const auto& [bytes, message] : cases) {
        auto got = read(bytes);
        ASSERT_FALSE(got) << message;
        EXPECT_EQ(got.error().message, message);
    }
    // No sample frames need no sound data; AIFF-C has its longer COMM.
    EXPECT_TRUE(read(aiff({comm_chunk(2, 0)})));
    EXPECT_TRUE(read(form("AIFC", {chunk("FVER", Bytes(4, 0)), comm_chunk(1, 3, true), ssnd_chunk()})));
}

TEST(AiffReader, TextChunksBecomeTheFixedFieldsAndTheRestIsCarried) {
    Bytes comt = Bytes{0, 1, 0, 0, 0, 0, 0, 0, 0, 3, 'a', 'b', 'c', 0};
    Bytes file_bytes =
        aiff({text("NAME", "Name\0"s), text("(c) ", "2020"), comm_chunk(), text("AUTH", "Auth"), chunk("COMT", comt),
              text("ANNO", "Note"), ssnd_chunk(), chunk("ID3 ", id3v2_tag("T", 2))});
    TaggedFile file = *read(file_bytes);
    ASSERT_EQ(file.tags.size(), 2u);
    EXPECT_EQ(file.tags[0].format(), TagFormat::aiff_text);  // its first chunk comes first
    EXPECT_EQ(file.tags[1].format(), TagFormat::id3v2);
    const std::vector<GenericItem> want = {{NamedKey::title, TextValue{"Name"}},
                                           {NamedKey::artist, TextValue{"Auth"}},
                                           {NamedKey::comment, TextValue{"Note"}}};
    EXPECT_EQ(file.tags[0].items(), want);
    // Nothing changed: the same bytes, whatever the ID3v2 tag's padding was.
    Bytes once = *save(file_bytes, file);
    EXPECT_EQ(*save(once, *read(once)), once);
}

// A filler chunk of `length` bytes in all: zeros that readers skip.
Bytes filler(std::size_t length) { return chunk("FLLR", Bytes(length - 8, 0)); }

TEST(AiffSave, ATagThatFitsKeepsItsChunkWhereItIsUnderTheUpperCaseName) {
    // As ffmpeg writes it (ID3v2.3, odd size) but before "SSND", under either name.
    const Bytes old_tag = id3v2_tag("Old", 1);
    ASSERT_EQ(old_tag.size() % 2, 1u);
    for (std::string_view name : {"ID3 ", "id3 "}) {
        SCOPED_TRACE(name);
        const Bytes original = aiff({text("NAME", "N"), comm_chunk(), chunk(name, old_tag), ssnd_chunk()});
        TaggedFile file = *read(original);
        GenericTag& tag = editable_tag(file);
        ASSERT_EQ(tag.format(), TagFormat::id3v2);
        tag.add_text(NamedKey::title, "New");
        EXPECT_EQ(*save(original, file),
                  aiff({text("NAME", "N"), comm_chunk(), chunk("ID3 ", id3v2_tag("New", 1)), ssnd_chunk()}));
    }
}

TEST(AiffSave, AnOutgrownChunkGoesToTheEndWithBigEndianSizesAndLeavesAFiller) {
    const Bytes old_tag = id3v2_tag("Old", 1);
    const Bytes original = aiff({comm_chunk(), chunk("id3 ", old_tag), ssnd_chunk()});
    TaggedFile file = *read(original);
    GenericTag& tag = editable_tag(file);
    ASSERT_EQ(tag.format(), TagFormat::id3v2);
    tag.add_text(NamedKey::integer_bpm, "99");
    Bytes new_tag = id3v24_tag({frame24("TIT2", text_body("Old")), frame24("TBPM", text_body("99"))}, 1024);
    EXPECT_EQ(*save(original, file),
              aiff({comm_chunk(), filler(old_tag.size() + 9), ssnd_chunk(), chunk("ID3 ", new_tag)}));

    tag.items().clear();
    EXPECT_EQ(*save(original, file), aiff({comm_chunk(), filler(old_tag.size() + 9), ssnd_chunk()}));
}

TEST(AiffSave, ANewChunkGoesBeforeBytesAfterTheLastChunk) {
    const Bytes original = aiff({comm_chunk(), ssnd_chunk(), Bytes{0, 0, 0}});
    TaggedFile file = *read(original);
    editable_tag(file).add_text(NamedKey::integer_bpm, "99");
    const Bytes saved = *save(original, file);
    EXPECT_EQ(Bytes(saved.end() - 3, saved.end()), (Bytes{0, 0, 0}));
    TaggedFile again = *read(saved);  // the next edit finds the tag
    EXPECT_EQ(editable_tag(again).items().size(), 1u);
}

TEST(AiffSave, TextChunksAreWrittenBackAsReadUnlessTheirFieldsChange) {
    Bytes original =
        aiff({text("NAME", "Old\0"s), comm_chunk(), text("(c) ", "2020"), text("ANNO", "Note"), ssnd_chunk()});
    TaggedFile file = *read(original);
    GenericTag& tag = editable_tag(file);
    ASSERT_EQ(tag.format(), TagFormat::aiff_text);

    // What the commands try to add has no field here: the file stays as it was.
    EXPECT_FALSE(tag.add_text(NamedKey::genre, "Rock"));
    EXPECT_FALSE(tag.add_text(NamedKey::rating, "204"));
    EXPECT_TRUE(tag.add_text(std::string("----:com.apple.iTunes:TAGS"), "a"));
    EXPECT_EQ(*save(original, file), original);

    // Changed fields: the text chunks go together where the first one stood.
    tag.add_text(NamedKey::title, "New title");
    tag.add_text(NamedKey::artist, "Someone");
    EXPECT_EQ(*save(original, file), aiff({text("NAME", "New title"), text("(c) ", "2020"), text("ANNO", "Note"),
                                           text("AUTH", "Someone"), comm_chunk(), ssnd_chunk()}));
}

}  // namespace
}  // namespace tw
