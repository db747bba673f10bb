// The error value: its kind and errno drive decisions, its text is only printed.
#include <gtest/gtest.h>

#include <cerrno>

#include "core/byte_reader.h"
#include "core/error.h"
#include "disk/rewrite_plan.h"

namespace tw {
namespace {

TEST(Error, SystemFailuresKeepTheirErrnoThroughTheChain) {
    const Error lower = Error::from_errno(EACCES);
    EXPECT_EQ(lower.kind, ErrorKind::os);
    EXPECT_EQ(lower.os_errno, EACCES);
    EXPECT_EQ(lower.render(), "Permission denied (os error 13)");

    const Error outer = Error::with_context("Unable to open /m/a.m4a for writing", lower);
    EXPECT_EQ(outer.kind, ErrorKind::os);
    EXPECT_EQ(outer.os_errno, EACCES);
    EXPECT_EQ(outer.render(), "Unable to open /m/a.m4a for writing: Permission denied (os error 13)");

    const Error plain("Mp4: Missing required atom");
    EXPECT_EQ(plain.kind, ErrorKind::format);
    EXPECT_FALSE(plain.os_errno.has_value());
    EXPECT_EQ(Error::with_context("Top", Error(ErrorKind::lock, "Timed out")).kind, ErrorKind::lock);
}

// The retry and fallback decisions read the errno: the same words without one
// decide nothing, and a system error under a context is no longer that error.
TEST(Error, IsOsErrorTestsTheErrnoNotTheText) {
    EXPECT_TRUE(is_os_error(Error::from_errno(EEXIST), EEXIST));
    EXPECT_FALSE(is_os_error(Error::from_errno(EEXIST), EACCES));
    EXPECT_FALSE(is_os_error(Error(Error::from_errno(EEXIST).message), EEXIST));
    EXPECT_FALSE(is_os_error(Error::with_context("Context", Error::from_errno(EEXIST)), EEXIST));
}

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
