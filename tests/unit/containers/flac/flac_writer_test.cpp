// FLAC: the comment writer's block rules, on
// streams built in memory (layouts the encoder never makes included).
#include <gtest/gtest.h>

#include "containers/flac/flac_file.h"
#include "containers/flac/flac_writer.h"
#include "core/byte_reader.h"
#include "core/byte_writer.h"
#include "disk/file_image.h"
#include "disk/rewrite_patch.h"
#include "disk/rewrite_plan.h"
#include "support/flac_bytes.h"
#include "support/flac_layout.h"
#include "support/source_bytes.h"
#include "support/vorbis_bytes.h"
#include "tags/flac_picture.h"

namespace tw {
namespace {

using namespace tw::testing;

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
        {"encoder layout",
         {blk(SI, 34), blk(SEEK, 18), old_comment, {PIC, pic}, blk(PAD, 100)},
         {SI, SEEK, VC, PIC, PAD},
         96,
         true},
        {"growth uses up the padding",
         {blk(SI, 34), old_comment, {PIC, pic}, blk(PAD, 4)},
         {SI, VC, PIC, PAD},
         0,
         true},
        {"growth one byte more than the padding",
         {blk(SI, 34), old_comment, {PIC, pic}, blk(PAD, 3)},
         {SI, VC, PIC, PAD},
         1024,
         false},
        {"shrink goes to the padding",
         {blk(SI, 34), long_comment, {PIC, pic}, blk(PAD, 10)},
         {SI, VC, PIC, PAD},
         106,
         true},
        {"padding in the middle goes to the last",
         {blk(SI, 34), old_comment, blk(PAD, 200), {PIC, pic}, blk(PAD, 20)},
         {SI, VC, PIC, PAD},
         220,
         true},
        {"blocks between the comment and the padding move",
         {blk(SI, 34), old_comment, blk(APP, 6), {PIC, pic}, blk(CUE, 12), blk(PAD, 50)},
         {SI, VC, PIC, APP, CUE, PAD},
         46,
         true},
        {"no comment block: inserted after STREAMINFO",
         {blk(SI, 34), blk(SEEK, 18), blk(APP, 6), blk(PAD, 100)},
         {SI, VC, PIC, SEEK, APP, PAD},
         29,
         true},
        {"padding in the middle too small",
         {blk(SI, 34), blk(PAD, 10), blk(APP, 6), blk(PAD, 20)},
         {SI, VC, PIC, APP, PAD},
         1024,
         false},
        {"comment last", {blk(SI, 34), {VC, comment_body("", {})}}, {SI, VC, PIC, PAD}, 1024, false},
        {"streaminfo only", {blk(SI, 34)}, {SI, VC, PIC, PAD}, 1024, false},
        {"picture first, cuesheet, comment last",
         {blk(SI, 34), {PIC, pic}, blk(CUE, 12), {VC, comment_body("", {})}},
         {SI, VC, PIC, CUE, PAD},
         1024,
         false},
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
                EXPECT_NE(std::find(after.contents.begin(), after.contents.end(), b.content), after.contents.end())
                    << c.name;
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
    const Bytes before = flac_stream({blk(SI, 34),
                                      {VC, comment_body("", {"A=" + std::string(100, 'x')})},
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
    const Bytes before =
        flac_stream({blk(SI, 34), {VC, comment_body("", {"A=1"})}, {APP, big}, {APP, big}, blk(PAD, 64)});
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
        {"first and more", 1015, true},         // 9 bytes more
        {std::string(1030, 'y'), 1024, false},  // 1016 more: one more than the 1015 left
        {"", 2060, true},                       // the field goes: 4 + 2 + 1030 bytes back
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
    for (const auto& [value, content] : std::vector<std::pair<std::string, Bytes>>{{"1234567890123", Bytes(4, 0xCD)},
                                                                                   {"12345", Bytes{0, 0} + marked}}) {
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
        {"first block not STREAMINFO", flac_stream({blk(PAD, 34)}), small,
         "Flac: File missing mandatory STREAMINFO block"},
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

}  // namespace
}  // namespace tw
