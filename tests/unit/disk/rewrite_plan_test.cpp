// The save's decisions on a failure read its errno, not its text.
#include <gtest/gtest.h>

#include <cerrno>

#include "core/error.h"
#include "disk/rewrite_plan.h"

namespace tw {
namespace {

// The retry and fallback decisions read the errno: the same words without one
// decide nothing, and a system error under a context is no longer that error.
TEST(Error, IsOsErrorTestsTheErrnoNotTheText) {
    EXPECT_TRUE(is_os_error(Error::from_errno(EEXIST), EEXIST));
    EXPECT_FALSE(is_os_error(Error::from_errno(EEXIST), EACCES));
    EXPECT_FALSE(is_os_error(Error(Error::from_errno(EEXIST).message), EEXIST));
    EXPECT_FALSE(is_os_error(Error::with_context("Context", Error::from_errno(EEXIST)), EEXIST));
}

}  // namespace
}  // namespace tw
