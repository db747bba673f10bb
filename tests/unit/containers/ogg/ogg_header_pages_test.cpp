// Ogg header pages: each header packet starts a page, and a long one is split
// at 8160 bytes.
#include <gtest/gtest.h>

#include "containers/ogg/ogg_header_pages.h"
#include "containers/ogg/ogg_page.h"
#include "support/ogg_bytes.h"

namespace tw {
namespace {

using namespace tw::ogg;

using namespace tw::testing;

TEST(OggHeaderPages, PacketsStartPagesAndSplitAt8160Bytes) {
    struct Expected {
        std::uint8_t type;
        std::uint64_t granule;
        std::size_t data;
        std::uint8_t last_lacing;
    };
    struct Case {
        std::size_t length;
        std::vector<Expected> pages;
    };
    const std::uint64_t none = kNoGranule;
    const std::vector<Case> cases = {
        {0, {{0, 0, 0, 0}}},
        {254, {{0, 0, 254, 254}}},
        {255, {{0, 0, 255, 0}}},
        {8160, {{0, none, 8160, 255}, {kContinuedPacket, 0, 0, 0}}},
        {8161, {{0, none, 8160, 255}, {kContinuedPacket, 0, 1, 1}}},
        {20000, {{0, none, 8160, 255}, {kContinuedPacket, none, 8160, 255}, {kContinuedPacket, 0, 3680, 110}}},
    };
    for (const auto& c : cases) {
        HeaderPages built;
        built.serial = kSerial;
        built.count = 1;  // not the stream's first page
        const Bytes packet = pattern(c.length, 9);
        append_packet_pages(built, packet);
        auto pages = pages_of(built.bytes);
        ASSERT_EQ(pages.size(), c.pages.size()) << c.length;
        EXPECT_EQ(built.count, 1 + c.pages.size());
        for (std::size_t i = 0; i < pages.size(); ++i) {
            const auto& h = pages[i].header;
            EXPECT_TRUE(pages[i].checksum_ok);
            EXPECT_EQ(h.sequence, 1 + i);
            EXPECT_EQ(h.serial, kSerial);
            EXPECT_EQ(h.header_type, c.pages[i].type) << c.length << " page " << i;
            EXPECT_EQ(h.granule, c.pages[i].granule) << c.length << " page " << i;
            EXPECT_EQ(pages[i].content.size(), c.pages[i].data) << c.length << " page " << i;
            EXPECT_EQ(h.lacing.back(), c.pages[i].last_lacing) << c.length << " page " << i;
        }
        EXPECT_EQ(packets_of(built.bytes), std::vector<Bytes>{packet});
    }
    HeaderPages first;
    append_packet_pages(first, vorbis_id());
    EXPECT_EQ(pages_of(first.bytes)[0].header.header_type, kBeginningOfStream);
}

}  // namespace
}  // namespace tw
