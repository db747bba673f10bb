// MPEG audio files: the frame search after the leading tags.
#include <gtest/gtest.h>

#include "containers/mpeg/mpeg_file.h"
#include "core/messages.h"
#include "support/bytes.h"
#include "support/mpeg_tags.h"

namespace tw {
namespace {

using namespace tw::testing;

TEST(MpegFile, NeedsAFrameWithin1024BytesAfterTheTags) {
    const Bytes tag = id3v2_tag({as_read("TIT2", text_body("t"))});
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
