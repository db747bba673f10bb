// Error texts the tests expect, spelled out rather than taken from the
// program's catalogue, so that a changed text fails a test.
#pragma once

namespace tw::testing {

inline constexpr const char* kNotATagText = "Reading: Expected a tag, found invalid data";

}  // namespace tw::testing
