// The error value: its kind and errno drive decisions, its text is only printed.
#include <gtest/gtest.h>

#include <cerrno>

#include "core/error.h"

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

TEST(ErrorLine, JoinsTheChainOutermostFirst) {
    Error lower = Error::from_errno(13);
    EXPECT_EQ(lower.message, "Permission denied (os error 13)");
    Error outer = Error::with_context("Unable to open /music/a.m4a for writing", lower);
    EXPECT_EQ(outer.render(), "Unable to open /music/a.m4a for writing: Permission denied (os error 13)");
    Error top = Error::with_context("Top", outer);
    EXPECT_EQ(top.render(), "Top: Unable to open /music/a.m4a for writing: Permission denied (os error 13)");
}

}  // namespace
}  // namespace tw
