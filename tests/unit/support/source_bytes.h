// The whole content of a byte source (a file in memory, a file image), for
// tests that compare what a writer made with the bytes they expect.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>

#include "core/byte_source.h"
#include "core/bytes.h"

namespace tw::testing {

// Every byte of `source`; a read that fails fails the test and gives no bytes.
inline Bytes read_all(const ByteSource& source) {
    auto bytes = source.read_at(0, static_cast<std::size_t>(source.size()));
    EXPECT_TRUE(bytes.has_value()) << bytes.error().render();
    return bytes.value_or(Bytes{});
}

}  // namespace tw::testing
