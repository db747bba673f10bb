// The chunk walk of WAV and AIFF files: how a visitor ends it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "containers/riff/riff_file.h"
#include "core/byte_source.h"
#include "support/chunk_bytes.h"

namespace tw {
namespace {

using namespace tw::testing;

// Three chunks, then a chunk whose content runs past the end of the file.
Bytes file_ending_in_a_broken_chunk() {
    Bytes out = wav({riff_chunk("fmt ", "0123456789abcdef"), riff_chunk("abc ", "odd"), riff_chunk("data", "xy")});
    return out + B("junk") + le32(100);
}

TEST(WalkChunks, AVisitorErrorEndsTheWalkAndIsTheResult) {
    const Bytes file = file_ending_in_a_broken_chunk();
    MemorySource src(file);
    std::vector<std::string> visited;
    auto walked = walk_chunks(src, kWavChunks, [&](const ChunkHeader& chunk) -> Result<WalkStep> {
        visited.push_back(chunk.id);
        if (chunk.id == "abc ") return fail("stop here");
        return WalkStep::next;
    });
    ASSERT_FALSE(walked);
    EXPECT_EQ(walked.error().message, "stop here");  // not the broken chunk further on
    EXPECT_EQ(visited, (std::vector<std::string>{"fmt ", "abc "}));
}

TEST(WalkChunks, AStopIsNotAnErrorAndGivesTheEndOfTheChunkItStoppedAt) {
    const Bytes file = file_ending_in_a_broken_chunk();
    MemorySource src(file);
    std::vector<std::string> visited;
    auto walked = walk_chunks(src, kWavChunks, [&](const ChunkHeader& chunk) -> Result<WalkStep> {
        visited.push_back(chunk.id);
        return chunk.id == "abc " ? WalkStep::stop : WalkStep::next;
    });
    ASSERT_TRUE(walked) << walked.error().message;
    // Header 12, "fmt " 8 + 16, "abc " 8 + 3 and its pad byte.
    EXPECT_EQ(*walked, 48u);
    EXPECT_EQ(visited, (std::vector<std::string>{"fmt ", "abc "}));

    // Walked to the end, the broken chunk fails the walk.
    auto whole = walk_chunks(src, kWavChunks, [](const ChunkHeader&) -> Result<WalkStep> { return WalkStep::next; });
    ASSERT_FALSE(whole);
    EXPECT_EQ(whole.error().message, "Wav: The chunk \"junk\" runs past the end of the file");
}

}  // namespace
}  // namespace tw
