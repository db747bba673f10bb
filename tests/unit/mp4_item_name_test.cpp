// MP4 item names: the one spelling that field tables, command rules and
// `get` share, parsed by one function; and the one rule for "tmpo" values.
#include <gtest/gtest.h>

#include "commands/field_rules.h"
#include "tags/mp4/item_name.h"
#include "tags/mp4/tempo.h"

namespace tw::mp4 {
namespace {

TEST(Mp4ItemName, NamesAndIdentitiesGoBothWays) {
    struct Case {
        const char* name;
        Identity identity;
    };
    const std::vector<Case> cases = {
        {"\xC2\xA9gen", fourcc("\xA9gen")},  // the sign © in UTF-8 is the code's byte A9
        {"tmpo", fourcc("tmpo")},
        {"----:com.apple.iTunes:BPM", FreeformIdent{"com.apple.iTunes", "BPM"}},
        {"----:a:b:c", FreeformIdent{"a", "b:c"}},  // the mean ends at the first colon
        {"----:m:", FreeformIdent{"m", ""}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(identity_named(c.name), c.identity) << c.name;
        EXPECT_EQ(item_name(c.identity), c.name) << c.name;
    }
}

TEST(Mp4ItemName, TextThatNamesNoItem) {
    // Too short or long, a character Latin-1 cannot hold, a byte that is not
    // UTF-8 (the code's raw byte is not its name), a freeform name without its
    // colon.
    for (const char* name : {"gen", "genre", "\xE2\x82\xAC" "abc", "\xA9gen", "----:nocolon", ""})
        EXPECT_EQ(identity_named(name), std::nullopt) << name;
}

// A name in a command's rule that parsed to nothing would silently clear or
// write nothing.
TEST(Mp4ItemName, EveryCommandRuleNamesAnItem) {
    for (const CommandRules* rules : all_command_rules()) {
        if (!rules->mp4_items) continue;
        for (const auto* names : {&rules->mp4_items->cleared, &rules->mp4_items->put})
            for (std::string_view name : *names) EXPECT_TRUE(identity_named(name)) << rules->command << ": " << name;
    }
}

TEST(Mp4Tempo, TwoBytesUpToTheSignedLimitAndDecimalDigitsOnly) {
    EXPECT_EQ(tempo_value("128"), (DataValue{SignedInt{128, 2}}));
    EXPECT_EQ(tempo_value(std::uint32_t{32767}), (DataValue{SignedInt{32767, 2}}));
    EXPECT_EQ(tempo_value(std::uint32_t{32768}), std::nullopt);
    for (const char* text : {"32768", "", "+1", "-1", "1a", " 1", "4294967296"})
        EXPECT_EQ(tempo_value(std::string_view(text)), std::nullopt) << text;
}

}  // namespace
}  // namespace tw::mp4
