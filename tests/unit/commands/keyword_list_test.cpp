// The keyword list: how a value is normalised and when it marks a vinyl rip.
#include <gtest/gtest.h>

#include "commands/keyword_list.h"

namespace tw {
namespace {

TEST(KeywordList, NormalisesAndFlagsVinylRips) {
    struct Case {
        std::optional<std::string> raw;
        std::optional<std::string> list;
        bool vinyl;
    };
    const std::vector<Case> cases = {
        {std::nullopt, std::nullopt, false},
        {"", std::nullopt, false},
        {"   ", std::nullopt, false},
        {",;/|", std::nullopt, false},
        {"  Jazz ,live/ / Vinyl|", "Jazz; live; Vinyl", true},
        {" Vinyl ,  Jazz", "Vinyl; Jazz", true},
        {"VINYL-RIP", "VINYL-RIP", true},
        {"Needle-Drop", "Needle-Drop", true},
        {"vinyl rip", "vinyl rip", false},
        {"vinyls", "vinyls", false},
        {"vinyl-rip/live", "vinyl-rip; live", true},
        {"a, a", "a; a", false},
        {"x\xC2\xA0", "x", false},                  // no-break space
        {"x\xE3\x80\x80,y", "x; y", false},         // ideographic space
        {"x\xE2\x80\x8B", "x\xE2\x80\x8B", false},  // zero-width space is not white space
        {"\xEF\xBB\xBFx", "\xEF\xBB\xBFx", false},  // nor is a byte order mark
        {"v\xC4\xB0nyl", "v\xC4\xB0nyl", false},    // dotted capital I is not folded
    };
    for (const auto& c : cases) {
        auto list = normalize_tags(c.raw);
        EXPECT_EQ(list, c.list) << c.raw.value_or("<none>");
        EXPECT_EQ(detect_vinyl_rip(list), c.vinyl) << c.raw.value_or("<none>");
    }
}

}  // namespace
}  // namespace tw
