// The file image: splices over the old file's bytes, read through.
#include <gtest/gtest.h>

#include "disk/file_image.h"
#include "support/bytes.h"
#include "support/source_bytes.h"

namespace tw {
namespace {

using namespace tw::testing;

TEST(FileImage, SplicesOverKeptRangesAndReadsThrough) {
    MemorySource old(B("0123456789"));
    FileImage image(old);
    EXPECT_TRUE(image.unchanged());
    ASSERT_TRUE(image.splice(2, 3, B("ab")));   // 01ab56789
    ASSERT_TRUE(image.splice(0, 0, B("<")));    // <01ab56789
    ASSERT_TRUE(image.splice(4, 2, B("XYZ")));  // <01aXYZ6789 (the splice crosses a made piece)
    ASSERT_TRUE(image.truncate(9));             // <01aXYZ67
    EXPECT_EQ(read_all(image), B("<01aXYZ67"));
    EXPECT_EQ(*image.read_at(3, 4), B("aXYZ"));
    EXPECT_FALSE(image.unchanged());
    EXPECT_FALSE(image.splice(8, 5, {}));  // past the end
}

}  // namespace
}  // namespace tw
