// The tags at the end of a file: which of them are there.
#include <gtest/gtest.h>

#include "containers/end_tags/end_tags.h"
#include "support/ape_bytes.h"
#include "support/ape_items.h"
#include "tags/ape_tag.h"

namespace tw {
namespace {

using namespace tw::testing;

// One MPEG-1 layer III frame header followed by silence.
Bytes mpeg_audio() { return Bytes{0xFF, 0xFB, 0x90, 0x64} + Bytes(200, 0); }

// The "TAG" inside the header of a 131-byte APE tag sits exactly where an
// ID3v1 record would start.
TEST(EndTags, AnApeTagHeaderIsNotAnId3v1Record) {
    const Bytes ape = ape_tag({ApeItem{"Title", ApeItem::Kind::text, false, Bytes(53, 'x')}});
    ASSERT_EQ(ape.size(), 131u);
    MemorySource file(mpeg_audio() + ape);
    auto tags = read_end_tags(file, 0);
    ASSERT_TRUE(tags);
    EXPECT_FALSE(tags->id3v1);
    EXPECT_EQ(tags->ape, ape);
}

}  // namespace
}  // namespace tw
