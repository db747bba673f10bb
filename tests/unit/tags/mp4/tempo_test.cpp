// MP4 item names: the one spelling that field tables, command rules and
// `get` share, parsed by one function; and the one rule for "tmpo" values.
#include <gtest/gtest.h>

#include "tags/mp4/tempo.h"

namespace tw::mp4 {
namespace {

TEST(Mp4Tempo, TwoBytesUpToTheSignedLimitAndDecimalDigitsOnly) {
    EXPECT_EQ(tempo_value("128"), (DataValue{SignedInt{128, 2}}));
    EXPECT_EQ(tempo_value(std::uint32_t{32767}), (DataValue{SignedInt{32767, 2}}));
    EXPECT_EQ(tempo_value(std::uint32_t{32768}), std::nullopt);
    for (const char* text : {"32768", "", "+1", "-1", "1a", " 1", "4294967296"})
        EXPECT_EQ(tempo_value(std::string_view(text)), std::nullopt) << text;
}

}  // namespace
}  // namespace tw::mp4
