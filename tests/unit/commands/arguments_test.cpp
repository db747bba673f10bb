// The one rule every number on the command line is read by.
#include <gtest/gtest.h>

#include "commands/arguments.h"

namespace tw {
namespace {

struct DecimalCase {
    std::string text;
    unsigned bits;
    std::optional<std::uint64_t> value;
    std::string cause;
};

TEST(UnsignedDecimal, FollowsTheSharedRule) {
    const std::vector<DecimalCase> cases = {
        {"120", 32, 120, ""},
        {"+120", 32, 120, ""},
        {"0120", 32, 120, ""},
        {"4294967295", 32, 4294967295u, ""},
        {"4294967296", 32, std::nullopt, "number too large to fit in target type"},
        {"255", 8, 255, ""},
        {"256", 8, std::nullopt, "number too large to fit in target type"},
        {"", 32, std::nullopt, "cannot parse integer from empty string"},
        {"+", 32, std::nullopt, "invalid digit found in string"},
        {"-", 32, std::nullopt, "invalid digit found in string"},
        {"-0", 8, std::nullopt, "invalid digit found in string"},
        {" 120", 32, std::nullopt, "invalid digit found in string"},
        {"3 ", 8, std::nullopt, "invalid digit found in string"},
        {"3.0", 8, std::nullopt, "invalid digit found in string"},
        {"++1", 8, std::nullopt, "invalid digit found in string"},
        {"99999999999x", 32, std::nullopt, "invalid digit found in string"},
    };
    for (const auto& c : cases) {
        auto got = parse_unsigned_decimal(c.text, c.bits);
        if (c.value) {
            ASSERT_TRUE(got) << c.text;
            EXPECT_EQ(*got, *c.value) << c.text;
        } else {
            ASSERT_FALSE(got) << c.text;
            EXPECT_EQ(got.error().message, c.cause) << c.text;
        }
    }
}

}  // namespace
}  // namespace tw
