// MP4 item names: the one spelling that field tables, command rules and
// `get` share, parsed by one function; and the one rule for "tmpo" values.
#include <gtest/gtest.h>

#include "tags/mp4/item_name.h"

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
    for (const char* name : {"gen", "genre",
                             "\xE2\x82\xAC"
                             "abc",
                             "\xA9gen", "----:nocolon", ""})
        EXPECT_EQ(identity_named(name), std::nullopt) << name;
}

}  // namespace
}  // namespace tw::mp4
