// FLAC: reading the metadata blocks and the comment writer's block rules, on
// streams built in memory (layouts the encoder never makes included).
#include <gtest/gtest.h>

#include "commands/commands.h"
#include "containers/flac/flac_file.h"
#include "containers/flac/flac_writer.h"
#include "containers/tag_save.h"
#include "core/byte_reader.h"
#include "core/byte_writer.h"
#include "disk/file_image.h"
#include "disk/rewrite_patch.h"
#include "disk/rewrite_plan.h"
#include "edit/plan_edit.h"
#include "edit/readers/generic_readers.h"
#include "generic/generic_tag.h"
#include "support/flac_bytes.h"
#include "support/vorbis_bytes.h"
#include "tags/flac_picture.h"

namespace tw {
namespace {

using namespace tw::testing;

enum : std::uint8_t { SI = 0, PAD = 1, APP = 2, SEEK = 3, VC = 4, CUE = 5, PIC = 6 };

using Block = FlacBlock;
Block blk(std::uint8_t type, std::size_t n) { return {type, Bytes(n, static_cast<std::uint8_t>(0x40 + type))}; }

Bytes picture(std::string_view data) { return picture_structure({}, B(data)); }

Bytes read_all(const ByteSource& s) { return *s.read_at(0, static_cast<std::size_t>(s.size())); }

// The blocks of a written file, as (type, content), checking that only the
// last carries the last-block flag; and the bytes after them.
struct Layout {
    std::vector<std::uint8_t> types;
    std::vector<Bytes> contents;
    Bytes audio;
};
Layout layout(const Bytes& file) {
    MemorySource src(file);
    Layout out;
    auto blocks = flac::read_blocks(src, 0);
    EXPECT_TRUE(blocks) << blocks.error().render();
    if (!blocks) return out;
    for (std::size_t i = 0; i < blocks->size(); ++i) {
        const auto& b = (*blocks)[i];
        EXPECT_EQ(b.last, i + 1 == blocks->size());
        out.types.push_back(b.type);
        out.contents.push_back(*src.read_exact(b.content_offset(), b.length, "short"));
    }
    out.audio.assign(file.begin() + static_cast<std::ptrdiff_t>(blocks->back().end()), file.end());
    return out;
}

Result<Bytes> write(const Bytes& file, const VorbisComments& block) {
    MemorySource src(file);
    FileImage image(src);
    TW_CHECK(write_flac_comments(image, block));
    return read_all(image);
}

// Whether the save of the written image goes the patched route: every range
// kept from the old file is where it was, nothing is derived.
bool patched(const FileImage& image) { return fits_in_place(place_pieces(image)); }

TEST(FlacWriter, ReplacesCommentAndPictureBlocksAndTheLastPaddingTakesUpTheGrowth) {
    const Bytes pic = picture("PNG");
    const VorbisComments block{"", {{"TITLE", "t"}}, {pic}};
    const Bytes comment = comment_body("", {"TITLE=t"});
    // The new blocks take 4 + 19 + 4 + 44 bytes; the old comment block with
    // "A=1" and the picture 4 + 15 + 4 + 44, so they grow by 4.
    const Block old_comment{VC, comment_body("", {"A=1"})};
    const Block long_comment{VC, comment_body("", {"LONG=" + std::string(98, 'x')})};  // 100 bytes more than "A=1"
    struct Case {
        const char* name;
        std::vector<Block> before;
        std::vector<std::uint8_t> after;
        std::size_t padding;  // the last block's length afterwards
        bool audio_stays;
    };
    const std::vector<Case> cases = {
        {"encoder layout", {blk(SI, 34), blk(SEEK, 18), old_comment, {PIC, pic}, blk(PAD, 100)},
         {SI, SEEK, VC, PIC, PAD}, 96, true},
        {"growth uses up the padding", {blk(SI, 34), old_comment, {PIC, pic}, blk(PAD, 4)}, {SI, VC, PIC, PAD}, 0, true},
        {"growth one byte more than the padding", {blk(SI, 34), old_comment, {PIC, pic}, blk(PAD, 3)},
         {SI, VC, PIC, PAD}, 1024, false},
        {"shrink goes to the padding", {blk(SI, 34), long_comment, {PIC, pic}, blk(PAD, 10)}, {SI, VC, PIC, PAD}, 106, true},
        {"padding in the middle goes to the last", {blk(SI, 34), old_comment, blk(PAD, 200), {PIC, pic}, blk(PAD, 20)},
         {SI, VC, PIC, PAD}, 220, true},
        {"blocks between the comment and the padding move", {blk(SI, 34), old_comment, blk(APP, 6), {PIC, pic}, blk(CUE, 12), blk(PAD, 50)},
         {SI, VC, PIC, APP, CUE, PAD}, 46, true},
        {"no comment block: inserted after STREAMINFO", {blk(SI, 34), blk(SEEK, 18), blk(APP, 6), blk(PAD, 100)},
         {SI, VC, PIC, SEEK, APP, PAD}, 29, true},
        {"padding in the middle too small", {blk(SI, 34), blk(PAD, 10), blk(APP, 6), blk(PAD, 20)}, {SI, VC, PIC, APP, PAD}, 1024, false},
        {"comment last", {blk(SI, 34), {VC, comment_body("", {})}}, {SI, VC, PIC, PAD}, 1024, false},
        {"streaminfo only", {blk(SI, 34)}, {SI, VC, PIC, PAD}, 1024, false},
        {"picture first, cuesheet, comment last", {blk(SI, 34), {PIC, pic}, blk(CUE, 12), {VC, comment_body("", {})}},
         {SI, VC, PIC, CUE, PAD}, 1024, false},
        {"application last", {blk(SI, 34), blk(APP, 6)}, {SI, VC, PIC, APP, PAD}, 1024, false},
    };
    for (const auto& c : cases) {
        const Bytes before = flac_stream(c.before);
        MemorySource src(before);
        FileImage image(src);
        auto result = write_flac_comments(image, block);
        ASSERT_TRUE(result) << c.name << ": " << result.error().render();
        const Bytes written = read_all(image);
        Layout after = layout(written);
        EXPECT_EQ(after.types, c.after) << c.name;
        EXPECT_EQ(after.audio, flac_audio()) << c.name;
        for (std::size_t i = 0; i < after.types.size(); ++i) {
            if (after.types[i] == VC) {
                EXPECT_EQ(after.contents[i], comment) << c.name;
            } else if (after.types[i] == PIC) {
                EXPECT_EQ(after.contents[i], pic) << c.name;
            }
        }
        // Blocks that stay keep their content.
        for (const Block& b : c.before) {
            if (b.type == SI || b.type == SEEK || b.type == APP || b.type == CUE) {
                EXPECT_NE(std::find(after.contents.begin(), after.contents.end(), b.content), after.contents.end()) << c.name;
            }
        }
        EXPECT_EQ(after.contents.back().size(), c.padding) << c.name;
        // The audio keeps its offset exactly when the padding took up the
        // change, and then the save only patches the metadata.
        EXPECT_EQ(written.size() == before.size(), c.audio_stays) << c.name;
        EXPECT_EQ(patched(image), c.audio_stays) << c.name;
        if (!c.audio_stays) {
            EXPECT_EQ(after.contents.back(), Bytes(1024, 0)) << c.name;
        }
    }
}

TEST(FlacWriter, PaddingThatWouldOutgrowABlockIsSetToThePreferredSize) {
    // A shrink that would take the last padding past 2^24 - 1 bytes.
    const Bytes before = flac_stream({blk(SI, 34), {VC, comment_body("", {"A=" + std::string(100, 'x')})},
                                      {PAD, Bytes(flac::kMaxBlockLength - 50, 0)}});
    auto written = write(before, VorbisComments{"", {{"A", "1"}}, {}});
    ASSERT_TRUE(written) << written.error().render();
    Layout after = layout(*written);
    EXPECT_EQ(after.types, (std::vector<std::uint8_t>{SI, VC, PAD}));
    EXPECT_EQ(after.contents.back(), Bytes(1024, 0));
    EXPECT_EQ(after.audio, flac_audio());
}

TEST(FlacWriter, BlocksTooLargeToCarryAreStreamedAndTheAudioStillKeepsItsOffset) {
    // Two APPLICATION blocks of 8 MiB after the comment: more than one block's
    // worth, so they are not held as bytes; the file is written anew.
    const Bytes big = pattern(std::size_t{8} << 20, 7);
    const Bytes before = flac_stream({blk(SI, 34), {VC, comment_body("", {"A=1"})}, {APP, big}, {APP, big}, blk(PAD, 64)});
    MemorySource src(before);
    FileImage image(src);
    ASSERT_TRUE(write_flac_comments(image, VorbisComments{"", {{"A", "12"}}, {}}));
    EXPECT_FALSE(patched(image));
    const Bytes written = read_all(image);
    ASSERT_EQ(written.size(), before.size());
    Layout after = layout(written);
    EXPECT_EQ(after.types, (std::vector<std::uint8_t>{SI, VC, APP, APP, PAD}));
    EXPECT_EQ(after.contents[2], big);
    EXPECT_EQ(after.contents.back().size(), 63u);
    EXPECT_EQ(after.audio, flac_audio());
}

TEST(FlacWriter, AfterTheAudioMovesOnceLaterEditsFitAndKeepThePaddingsOwnBytes) {
    // A stream without padding gets 1024 bytes, which moves the audio once.
    Bytes file = flac_stream({blk(SI, 34), blk(SEEK, 18)});
    struct Step {
        std::string value;
        std::size_t padding;
        bool audio_stays;
    };
    const std::vector<Step> steps = {
        {"first", 1024, false},
        {"first and more", 1015, true},              // 9 bytes more
        {std::string(1030, 'y'), 1024, false},       // 1016 more: one more than the 1015 left
        {"", 2060, true},                            // the field goes: 4 + 2 + 1030 bytes back
    };
    for (const Step& step : steps) {
        MemorySource src(file);
        FileImage image(src);
        ASSERT_TRUE(write_flac_comments(image, VorbisComments{"", {{"T", step.value}}, {}}));
        Bytes written = read_all(image);
        Layout after = layout(written);
        EXPECT_EQ(after.types, (std::vector<std::uint8_t>{SI, VC, SEEK, PAD})) << step.padding;
        EXPECT_EQ(after.contents.back(), Bytes(step.padding, 0)) << step.padding;
        EXPECT_EQ(patched(image), step.audio_stays) << step.padding;
        EXPECT_EQ(written.size() == file.size(), step.audio_stays) << step.padding;
        file = std::move(written);
    }

    // The part of the old padding that stays in place is not rewritten,
    // whatever it holds; room the padding gains is zeros.
    const Bytes marked = Bytes(6, 0xAB) + Bytes(4, 0xCD);
    for (const auto& [value, content] : std::vector<std::pair<std::string, Bytes>>{
             {"1234567890123", Bytes(4, 0xCD)}, {"12345", Bytes{0, 0} + marked}}) {
        MemorySource src(flac_stream({blk(SI, 34), {VC, comment_body("", {"T=1234567"})}, {PAD, marked}}));
        FileImage image(src);
        ASSERT_TRUE(write_flac_comments(image, VorbisComments{"", {{"T", value}}, {}}));
        EXPECT_EQ(layout(read_all(image)).contents.back(), content) << value;
        EXPECT_TRUE(patched(image)) << value;
    }
}

TEST(FlacWriter, VendorComesFromTheFilesBlockWhenItIsUtf8) {
    struct Case {
        const char* name;
        std::vector<Block> blocks;
        const char* written;
    };
    const std::vector<Case> cases = {
        {"file vendor", {blk(SI, 34), {VC, comment_body("reference libFLAC", {})}}, "reference libFLAC"},
        {"vendor not UTF-8", {blk(SI, 34), {VC, comment_body("bad \xff", {})}}, ""},
        {"no comment block", {blk(SI, 34)}, "block vendor"},
    };
    for (const auto& c : cases) {
        auto written = write(flac_stream(c.blocks), VorbisComments{"block vendor", {{"A", "1"}, {"EMPTY", ""}}, {}});
        ASSERT_TRUE(written) << c.name;
        Layout after = layout(*written);
        EXPECT_EQ(after.contents[1], comment_body(c.written, {"A=1"})) << c.name;
    }
}

TEST(FlacWriter, RefusesBeforeChangingAnything) {
    const Bytes id3 = B("ID3") + Bytes{4, 0, 0, 0, 0, 0, 0};
    const VorbisComments small{"", {{"A", "1"}}, {}};
    const VorbisComments huge_field{"", {{"A", std::string(0x1000000, 'x')}}, {}};
    const VorbisComments huge_picture{"", {}, {Bytes(0x1000000, 1)}};
    Bytes cut_short = flac_stream({blk(SI, 34), blk(PAD, 10)}, {});
    cut_short.resize(cut_short.size() - 3);
    struct Case {
        const char* name;
        Bytes file;
        const VorbisComments& block;
        const char* error;
    };
    const std::vector<Case> cases = {
        {"ID3v2 in front", id3 + flac_stream({blk(SI, 34)}), small, "Flac: File missing \"fLaC\" stream marker"},
        {"no marker", B("fLaX") + Bytes(40, 0), small, "Flac: File missing \"fLaC\" stream marker"},
        {"first block not STREAMINFO", flac_stream({blk(PAD, 34)}), small, "Flac: File missing mandatory STREAMINFO block"},
        {"marker only", B("fLaC"), small, "Flac: File missing mandatory STREAMINFO block"},
        {"block past the end", cut_short, small, kInvalidSize},
        {"comment block of 2^24 bytes", flac_stream({blk(SI, 34)}), huge_field, kTooMuchData},
        {"picture block of 2^24 bytes", flac_stream({blk(SI, 34)}), huge_picture, kTooMuchData},
    };
    for (const auto& c : cases) {
        MemorySource src(c.file);
        FileImage image(src);
        auto result = write_flac_comments(image, c.block);
        ASSERT_FALSE(result) << c.name;
        EXPECT_EQ(result.error().message, c.error) << c.name;
        EXPECT_TRUE(image.unchanged()) << c.name;
    }
}

TEST(FlacReader, ReadsLeadingId3v2CommentsAndPicturesInOrder) {
    const Bytes id3 = B("ID3") + Bytes{4, 0, 0, 0, 0, 0, 20} + B("TIT2") + Bytes{0, 0, 0, 2, 0, 0, 3, 'x'} + Bytes(8, 0);
    const Bytes block_pic = picture("BLOCK");
    const Bytes field_pic = picture("FIELD");
    const Bytes file = id3 + flac_stream({blk(SI, 34),
                                   {VC, comment_body("v", {"TITLE=t", "METADATA_BLOCK_PICTURE=" + base64_encode(field_pic)})},
                                   {PIC, block_pic},
                                   blk(PAD, 8)});
    MemorySource src(file);
    auto read = read_flac_file(src);
    ASSERT_TRUE(read) << read.error().render();
    ASSERT_TRUE(read->id3v2);
    EXPECT_EQ(read->id3v2->end, id3.size());
    EXPECT_TRUE(read->has_comment_block);
    EXPECT_EQ(read->comments, (VorbisComments{"v", {{"TITLE", "t"}}, {block_pic, field_pic}}));

    // On the generic road the ID3v2 tag comes first, and the comments are the tag to edit.
    TaggedFile tagged = *read_flac_generic(src);
    ASSERT_EQ(tagged.tags.size(), 2u);
    EXPECT_EQ(tagged.tags[0].format(), TagFormat::id3v2);
    EXPECT_EQ(editable_tag(tagged).format(), TagFormat::vorbis_comments);

    // Pictures alone make a tag; a file with nothing gets a new one to edit.
    MemorySource pictures_only(flac_stream({blk(SI, 34), {PIC, block_pic}}));
    EXPECT_EQ(read_flac_generic(pictures_only)->tags.size(), 1u);
    MemorySource bare(flac_stream({blk(SI, 34)}));
    TaggedFile nothing = *read_flac_generic(bare);
    EXPECT_TRUE(nothing.tags.empty());
    EXPECT_EQ(editable_tag(nothing).format(), TagFormat::vorbis_comments);

    MemorySource not_flac(B("OggS") + Bytes(60, 0));
    EXPECT_EQ(read_flac_file(not_flac).error().message, "Flac: File missing \"fLaC\" stream marker");
}

TEST(FlacComments, OnlyTheFirstCommentBlockIsEditedAndALaterOneStaysByteForByte) {
    const Bytes later_pic = picture("LATER");
    const Bytes first = comment_body("enc", {"ARTIST=a", "GENRE=Jazz"});
    const Bytes later = comment_body("other", {"ARTIST=b", "GENRE=Rock", "METADATA_BLOCK_PICTURE=" + base64_encode(later_pic)});
    // A later block with a short length field (the fields past it are
    // recovered on reading) is kept with that field too.
    const Bytes later_short = Bytes{VC} + be24(later.size() - 10) + later;
    const Bytes pic = picture("BLOCK");
    struct Case {
        const char* name;
        Bytes file;
        Bytes later_block;  // header and content, as stored
        std::string genre;  // the edit; a long one outgrows the padding
        std::vector<std::uint8_t> after;
        bool audio_stays;
    };
    const Bytes padding = Bytes{PAD | 0x80} + be24(64) + Bytes(64, 0);
    auto file_with = [&](const Bytes& later_block) {
        Bytes out = flac_stream({blk(SI, 34), {VC, first}, {PIC, pic}}, {});
        out[4 + 4 + 34 + 4 + first.size()] = PIC;  // not last
        return out + later_block + padding + flac_audio();
    };
    const Bytes later_block = Bytes{VC} + be24(later.size()) + later;
    const std::vector<Case> cases = {
        {"the edit fits the padding", file_with(later_block), later_block, "Blues", {SI, VC, PIC, VC, PAD}, true},
        {"the edit outgrows the padding", file_with(later_block), later_block, std::string(100, 'x'),
         {SI, VC, PIC, VC, PAD}, false},
        {"a later block with a short length field", file_with(later_short), later_short, "Blues", {SI, VC, PIC, VC, PAD}, true},
    };
    for (const auto& c : cases) {
        MemorySource src(c.file);
        // Read: the first block's fields, never the later one's fields or picture field.
        auto read = read_flac_file(src);
        ASSERT_TRUE(read) << c.name << ": " << read.error().render();
        EXPECT_EQ(read->comments, (VorbisComments{"enc", {{"ARTIST", "a"}, {"GENRE", "Jazz"}}, {pic}})) << c.name;

        // Both roads edit the first block only.
        for (const RoadRow& row : {RoadRow{"flac", Road::vorbis_comments, Container::flac},
                                   RoadRow{"flac", Road::generic, Container::flac}}) {
            const bool comment_road = row.road == Road::vorbis_comments;
            auto image = plan_edit(src, row, comment_road ? rating_edit(2) : genre_edit(c.genre));
            ASSERT_TRUE(image) << c.name << ": " << image.error().render();
            const Bytes written = read_all(*image);
            Layout after = layout(written);
            EXPECT_EQ(after.types, c.after) << c.name;
            ASSERT_EQ(after.types.size(), 5u) << c.name;
            MemorySource again(written);
            const VorbisComments edited = read_flac_file(again)->comments;
            EXPECT_EQ(edited.fields, comment_road ? (std::vector<VorbisField>{{"ARTIST", "a"}, {"GENRE", "Jazz"}, {"RATING", "102"}})
                                                  : (std::vector<VorbisField>{{"ARTIST", "a"}, {"GENRE", c.genre}}))
                << c.name;
            EXPECT_EQ(edited.pictures, std::vector<Bytes>{pic}) << c.name;
            // The later block, header and all, is where it was in the order of blocks.
            const std::size_t later_at = 4 + 4 + 34 + 4 + after.contents[1].size() + 4 + pic.size();
            EXPECT_EQ(Bytes(written.begin() + static_cast<std::ptrdiff_t>(later_at),
                            written.begin() + static_cast<std::ptrdiff_t>(later_at + c.later_block.size())),
                      c.later_block)
                << c.name;
            EXPECT_EQ(after.audio, flac_audio()) << c.name;
            if (comment_road) continue;  // the rating edit always fits
            EXPECT_EQ(written.size() == c.file.size(), c.audio_stays) << c.name;
            EXPECT_EQ(patched(*image), c.audio_stays) << c.name;
        }
    }
}

// A comment block whose length field is shorter than its body: "fLaC",
// STREAMINFO, the comment block stating `stated` bytes (flagged last when
// `last`), the whole `body`, then `after` (the blocks and audio that follow
// the body).
Bytes short_comment_file(const Bytes& body, std::uint32_t stated, const Bytes& after, bool last = false) {
    Bytes out = flac_stream({blk(SI, 34)}, {});
    out[4] = SI;  // not last
    return out + Bytes{static_cast<std::uint8_t>(VC | (last ? 0x80 : 0))} + be24(stated) + body + after;
}
const Bytes kLastPadding = Bytes{PAD | 0x80, 0, 0, 16} + Bytes(16, 0);
constexpr const char* kShortComment =
    "Flac: Vorbis comment block is shorter than its fields, and the blocks after it do not show without doubt "
    "where they end";

TEST(FlacReader, ACommentBlockShorterThanItsFieldsIsReadWholeOrRefused) {
    const Bytes body = comment_body("enc", {"TITLE=t", "ARTIST=a", "GENRE=Jazz"});
    const auto first_field_end = static_cast<std::uint32_t>(comment_body("enc", {"TITLE=t"}).size());

    // The fields after the stated length, then padding and the audio: the
    // only reading under which the blocks lead to the audio frames.
    const Bytes recoverable = short_comment_file(body, first_field_end, kLastPadding + flac_audio());
    MemorySource src(recoverable);
    auto read = read_flac_file(src);
    ASSERT_TRUE(read) << read.error().render();
    EXPECT_EQ(read->comments.fields, (std::vector<VorbisField>{{"TITLE", "t"}, {"ARTIST", "a"}, {"GENRE", "Jazz"}}));
    // The writer replaces the whole body, so the file is sound again.
    VorbisComments edited = read->comments;
    put_field(edited, "GENRE", "Rock");
    auto written = write(recoverable, edited);
    ASSERT_TRUE(written) << written.error().render();
    Layout after = layout(*written);
    EXPECT_EQ(after.types, (std::vector<std::uint8_t>{SI, VC, PAD}));
    EXPECT_EQ(after.contents[1], comment_body("enc", {"TITLE=t", "ARTIST=a", "GENRE=Rock"}));
    EXPECT_EQ(after.contents[2], Bytes(16, 0));
    EXPECT_EQ(after.audio, flac_audio());

    // A second field whose length reads as an empty block header and whose
    // text starts with a frame sync: the stated end leads to "audio" when
    // that header is one a stream may hold after STREAMINFO.
    auto sync_field = [](std::size_t length) { return "\xFF\xF8=" + std::string(length - 3, 'x'); };
    auto stray_header_body = [&](std::size_t length) { return comment_body("enc", {"TITLE=t", sync_field(length)}); };
    // A field whose length starts with the bytes of a frame sync (0xF8FF).
    const Bytes sync_length_body = comment_body("enc", {"TITLE=t", sync_field(0xF8FF)});
    Bytes claims_more = body;
    claims_more[4 + 3] = 9;  // the field count, after the vendor
    struct Case {
        const char* name;
        Bytes file;
        std::size_t fields;  // read whole, or 0: refused
    };
    const std::vector<Case> cases = {
        {"flagged last, the frames right after the fields", short_comment_file(body, first_field_end, flac_audio(), true), 3},
        {"the stated end reads as a last PADDING block before a sync",
         short_comment_file(stray_header_body(0x81), first_field_end, kLastPadding + flac_audio()), 0},
        {"the stated end reads as a second STREAMINFO",
         short_comment_file(stray_header_body(0x80), first_field_end, kLastPadding + flac_audio()), 2},
        {"the stated end reads as a reserved block type",
         short_comment_file(stray_header_body(0x87), first_field_end, kLastPadding + flac_audio()), 2},
        {"flagged last, a frame sync at the stated end too",
         short_comment_file(sync_length_body, first_field_end, flac_audio(), true), 0},
        {"no block after the body's end, none flagged last", short_comment_file(body, first_field_end, flac_audio()), 0},
        {"more fields counted than the file holds", short_comment_file(claims_more, first_field_end, kLastPadding + flac_audio()), 0},
    };
    for (const auto& c : cases) {
        MemorySource file(c.file);
        auto result = read_flac_file(file);
        FileImage image(file);
        auto saved = write_flac_comments(image, VorbisComments{"", {{"A", "1"}}, {}});
        if (c.fields == 0) {
            ASSERT_FALSE(result) << c.name;
            EXPECT_EQ(result.error().message, kShortComment) << c.name;
            ASSERT_FALSE(saved) << c.name;
            EXPECT_EQ(saved.error().message, kShortComment) << c.name;
            EXPECT_TRUE(image.unchanged()) << c.name;
            continue;
        }
        ASSERT_TRUE(result) << c.name << ": " << result.error().render();
        EXPECT_EQ(result->comments.fields.size(), c.fields) << c.name;
        ASSERT_TRUE(saved) << c.name << ": " << saved.error().render();
        Layout saved_layout = layout(read_all(image));
        EXPECT_EQ(saved_layout.types, (std::vector<std::uint8_t>{SI, VC, PAD})) << c.name;
        EXPECT_EQ(saved_layout.audio, flac_audio()) << c.name;
    }
}

// A picture block stating `stated` bytes (flagged last when `last`) after
// STREAMINFO and a comment block, then the whole `picture`, then `after`.
Bytes short_picture_file(const Bytes& picture, std::uint64_t stated, const Bytes& after, bool last = false) {
    const Bytes head = flac_stream({blk(SI, 34), {VC, comment_body("enc", {"TITLE=t"})}}, {});
    Bytes out = head;
    out[head.size() - 4 - comment_body("enc", {"TITLE=t"}).size()] = VC;  // not last
    return out + Bytes{static_cast<std::uint8_t>(PIC | (last ? 0x80 : 0))} + be24(stated) + picture + after;
}

TEST(FlacReader, APictureBlockShorterThanItsPictureIsRecoveredKeptOrRefused) {
    const Bytes image_data = B("PNG image data, twenty-eight");
    const Bytes whole = picture(std::string_view("PNG image data, twenty-eight"));
    const std::uint64_t fields_before_data = whole.size() - image_data.size();
    // A picture whose data length field claims 100 bytes more than the block
    // holds: its own fields are wrong, its length is right.
    Bytes wrong_fields = whole;
    wrong_fields[fields_before_data - 1] = static_cast<std::uint8_t>(image_data.size() + 100);
    // Data that, from the stated end, reads as an empty last PADDING block
    // and a frame sync.
    const Bytes sync_data = Bytes{0x81, 0, 0, 0, 0xFF, 0xF8} + B("more");
    const Bytes both = picture_structure({}, sync_data);
    Bytes past_the_file = whole;
    past_the_file[fields_before_data - 2] = 0x10;  // 4 KiB more data than the file holds
    enum Outcome { recovered, kept, refused };
    struct Case {
        const char* name;
        Bytes file;
        Outcome outcome;
    };
    const std::vector<Case> cases = {
        {"length of the image data only", short_picture_file(whole, image_data.size(), kLastPadding + flac_audio()), recovered},
        {"flagged last, length of the image data only", short_picture_file(whole, image_data.size(), flac_audio(), true), recovered},
        {"own fields wrong, length right", short_picture_file(wrong_fields, wrong_fields.size(), kLastPadding + flac_audio()), kept},
        {"both readings lead to frames", short_picture_file(both, both.size() - sync_data.size(), kLastPadding + flac_audio()), refused},
        {"the picture runs past the file", short_picture_file(past_the_file, image_data.size(), kLastPadding + flac_audio()), refused},
    };
    const VorbisComments edit{"", {{"TITLE", "edited"}}, {}};
    for (const auto& c : cases) {
        MemorySource file(c.file);
        auto read = read_flac_file(file);
        if (c.outcome == refused) {
            ASSERT_FALSE(read) << c.name;
            EXPECT_EQ(read.error().message, "Flac: PICTURE block is shorter than its picture, and the blocks after it do not "
                                            "show without doubt where it ends") << c.name;
            FileImage image(file);
            EXPECT_FALSE(write_flac_comments(image, edit)) << c.name;
            EXPECT_TRUE(image.unchanged()) << c.name;
            continue;
        }
        ASSERT_TRUE(read) << c.name << ": " << read.error().render();
        const Bytes expected = c.outcome == recovered ? whole : wrong_fields;
        EXPECT_EQ(read->comments.pictures, std::vector<Bytes>{expected}) << c.name;
        // Written back whole, with the length of what it holds (a kept block
        // thus byte for byte), after the edited comment block.
        FileImage image(file);
        VorbisComments block = read->comments;
        block.fields = edit.fields;
        ASSERT_TRUE(write_flac_comments(image, block)) << c.name;
        Layout after = layout(read_all(image));
        EXPECT_EQ(after.types, (std::vector<std::uint8_t>{SI, VC, PIC, PAD})) << c.name;
        EXPECT_EQ(after.contents[2], expected) << c.name;
        EXPECT_EQ(after.audio, flac_audio()) << c.name;
    }
}

TEST(FlacGenericSave, AnEmptyLeadingId3v2TagGoesAndOneWithFramesIsRefused) {
    const Bytes empty_id3 = B("ID3") + Bytes{4, 0, 0, 0, 0, 0, 16} + Bytes(16, 0);
    const Bytes id3_with_frame = B("ID3") + Bytes{4, 0, 0, 0, 0, 0, 20} + B("TIT2") + Bytes{0, 0, 0, 2, 0, 0, 3, 'x'} + Bytes(8, 0);
    const std::vector<Block> blocks = {blk(SI, 34), {VC, comment_body("enc", {"GENRE=Jazz"})}, blk(PAD, 64)};
    const RoadRow generic_flac{"", Road::generic, Container::flac};
    {
        MemorySource src(empty_id3 + flac_stream(blocks));
        auto image = plan_edit(src, generic_flac, genre_edit("Rock"));
        ASSERT_TRUE(image) << image.error().render();
        Layout after = layout(read_all(*image));
        EXPECT_EQ(after.types, (std::vector<std::uint8_t>{SI, VC, PAD}));
        EXPECT_EQ(after.contents[1], comment_body("enc", {"GENRE=Rock"}));
    }
    {
        MemorySource src(id3_with_frame + flac_stream(blocks));
        EditRequest untouched;
        untouched.generic = [](TaggedFile&, const RoadRow&) {};
        EXPECT_EQ(plan_edit(src, generic_flac, untouched).error().message, kFormatNotSupported);
    }
}

}  // namespace
}  // namespace tw
