// MPEG audio files: the frame search after the leading tags.
#include <gtest/gtest.h>

#include "containers/mpeg/mpeg_file.h"
#include "core/messages.h"
#include "support/bytes.h"
#include "tags/id3v2/typed_body.h"
#include "tags/id3v2/writer.h"

namespace tw {
namespace {

using namespace tw::testing;

// One MPEG-1 layer III frame header followed by silence.
Bytes mpeg_audio() { return Bytes{0xFF, 0xFB, 0x90, 0x64} + Bytes(200, 0); }

Bytes id3v2_tag(std::vector<id3v2::Frame> frames) {
    id3v2::Tag t;
    t.frames = std::move(frames);
    return *id3v2::render_tag(t, 16);
}

// A frame of this body as the reader gives it (typed where it has a kind).
id3v2::Frame as_read(std::string id, std::string_view body) {
    id3v2::Frame frame{std::move(id), 0, id3v2::RawContent{B(body)}};
    id3v2::read_typed_body(frame);
    return frame;
}
std::string text_body(std::string_view s) { return std::string("\x03", 1) + std::string(s); }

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
