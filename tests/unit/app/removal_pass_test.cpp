// Removing the matching entries of a list in one pass.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "removal_pass.h"

namespace tw {
namespace {

// Survivors keep their order, so that two values of one field never swap.
TEST(RemovalPass, DropsMatchesAndKeepsTheOrderOfTheRest) {
    struct Case {
        std::string list;
        std::string left;
    };
    for (const auto& c : std::vector<Case>{{"AxBxC", "ABC"}, {"ABxC", "ABC"}, {"AxBx", "AB"}, {"xxAB", "AB"}, {"AB", "AB"}, {"xx", ""}}) {
        std::vector<char> v(c.list.begin(), c.list.end());
        removal_pass(v, [](char ch) { return ch == 'x'; });
        EXPECT_EQ(std::string(v.begin(), v.end()), c.left) << c.list;
    }
}

}  // namespace
}  // namespace tw
