// The MP4 item names in the commands' rules: each is one that the item-name
// parser reads (the parser itself, and the "tmpo" rule, are tested with the
// tags layer, in tests/unit/tags/mp4/).
#include <gtest/gtest.h>

#include "commands/field_rules.h"
#include "tags/mp4/item_name.h"

namespace tw::mp4 {
namespace {

// A name in a command's rule that parsed to nothing would silently clear or
// write nothing.
TEST(Mp4ItemName, EveryCommandRuleNamesAnItem) {
    for (const CommandRules* rules : all_command_rules()) {
        if (!rules->mp4_items) continue;
        for (const auto* names : {&rules->mp4_items->cleared, &rules->mp4_items->put})
            for (std::string_view name : *names) EXPECT_TRUE(identity_named(name)) << rules->command << ": " << name;
    }
}

}  // namespace
}  // namespace tw::mp4
