// The bounds-checked byte reader.
#include <gtest/gtest.h>

#include "core/byte_reader.h"
#include "core/messages.h"

namespace tw {
namespace {

TEST(Error, AnOverrunIsTruncated) {
    const Bytes two = {1, 2};
    ByteReader r{ByteView(two)};
    const auto got = r.le32();
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error().kind, ErrorKind::truncated);
    EXPECT_EQ(got.error().message, kInvalidSize);
}

}  // namespace
}  // namespace tw
