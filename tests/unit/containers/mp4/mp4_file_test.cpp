// MP4 files read: the item list found, or the file refused.
#include <gtest/gtest.h>

#include "containers/mp4/mp4_file.h"
#include "core/byte_source.h"
#include "support/mp4_file_bytes.h"

namespace tw {
namespace {

using namespace tw::testing;

TEST(Mp4Reader, FindsTheItemListOrRefusesTheFile) {
    Mp4Builder tagged = with_udta(udta(meta(kHdlr + ilst_with("T") + free_atom(40))));
    tagged.extended_moov = true;
    auto read = read_mp4_file(MemorySource(tagged.build()));
    ASSERT_TRUE(read) << read.error().message;
    ASSERT_TRUE(read->items);
    EXPECT_EQ(*read->items, list_with("T"));

    auto bare = read_mp4_file(MemorySource(Mp4Builder{}.build()));
    ASSERT_TRUE(bare);
    EXPECT_FALSE(bare->items);

    const std::pair<Bytes, const char*> refused[] = {
        {L("\xFF\xF1\x50\x80\x02\x1F\xFC") + Bytes(100, 0), "Mp4: File does not begin with an \"ftyp\" atom"},
        {atom("ftyp", to_bytes("M4A ")) + atom("mdat", Bytes(10, 0)), "Mp4: File has no \"moov\" atom"},
        {atom("ftyp", to_bytes("M4A ")) + atom("moov", be32(100) + to_bytes("udta")),
         "Encountered an invalid item size, either too big or too small to be valid"},
    };
    for (const auto& [file, message] : refused) {
        auto r = read_mp4_file(MemorySource(file));
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().message, message);
    }
}

}  // namespace
}  // namespace tw
