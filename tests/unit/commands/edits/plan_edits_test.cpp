// Several of the commands' edits planned at once on one track.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "commands/commands.h"
#include "edit/plan_edit.h"
#include "edit/road_table.h"
#include "support/source_bytes.h"

namespace tw {
namespace {

using namespace tw::testing;

Bytes fixture(const std::string& relative) {
    const auto path = std::filesystem::path(CORVID_FIXTURES_DIR) / relative;
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << path;
    return Bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every container, and files holding only another container's tags: several
// edits planned at once give the bytes that planning them one at a time on
// each saved result gives. The long keyword list outgrows every tag's room,
// so the audio moves (and Ogg pages are renumbered, a derived range) under
// the edits planned on top of it.
TEST(PlanEdits, SeveralEditsAtOnceMakeTheBytesOfOneAfterAnother) {
    std::string keywords;
    for (int i = 0; i < 300; ++i) keywords += "keyword " + std::to_string(i) + ", ";
    const std::vector<EditRequest> edits = {rating_edit(4), tags_edit(keywords), bpm_edit(128), genre_edit("Jazz"),
                                            rating_edit(0)};
    for (const char* name :
         {"mpeg/id3v24.mp3",     "mpeg/plain.mp3",     "mpeg/id3v1_only.mp3",      "mpeg/ape_only.mp3",
          "mpeg/all_three.mp3",  "mpeg/plain.mp2",     "mp4/tagged_faststart.m4a", "mp4/book.m4b",
          "mp4/empty_ilst.m4a",  "mp4/plain.3gp",      "flac_ogg/tagged.flac",     "flac_ogg/bare.flac",
          "flac_ogg/vorbis.ogg", "flac_ogg/opus.opus", "flac_ogg/speex.spx",       "chunks/id3.wav",
          "chunks/info.wav",     "chunks/id3.aiff",    "chunks/text.aiff",         "chunks/tagged.ape",
          "chunks/v1.ape",       "chunks/tagged.mpc",  "chunks/plain.wv",          "chunks/tagged.wv"}) {
        SCOPED_TRACE(name);
        const RoadRow row = road_row_for_path(name);
        const Bytes original = fixture(name);
        Bytes one_by_one = original;
        for (const EditRequest& edit : edits) {
            const MemorySource source(one_by_one);
            auto image = plan_edit(source, row, edit);
            ASSERT_TRUE(image) << image.error().render();
            one_by_one = read_all(*image);
        }
        const MemorySource source(original);
        auto together = plan_edits(source, row, edits);
        ASSERT_TRUE(together) << together.error().render();
        EXPECT_EQ(&together->original(), &source);
        EXPECT_TRUE(read_all(*together) == one_by_one);
    }
}

}  // namespace
}  // namespace tw
