// Ogg pages: the checksum, the unreflected CRC-32.
#include <gtest/gtest.h>

#include "containers/ogg/ogg_page.h"
#include "core/byte_reader.h"
#include "core/byte_writer.h"
#include "support/ogg_bytes.h"

namespace tw {
namespace {

using namespace tw::ogg;

using namespace tw::testing;

TEST(OggPage, ChecksumIsTheUnreflectedCrc32) {
    EXPECT_EQ(crc32(B("123456789")), 0x89A1897Fu);
    // The eight-byte steps agree with the plain bitwise definition at every length.
    auto bitwise = [](ByteView data) {
        std::uint32_t c = 0;
        for (std::uint8_t b : data) {
            c ^= std::uint32_t{b} << 24;
            for (int i = 0; i < 8; ++i) c = (c & 0x80000000u) ? (c << 1) ^ 0x04C11DB7u : c << 1;
        }
        return c;
    };
    const Bytes data = pattern(100, 3);
    for (std::size_t n = 0; n <= data.size(); ++n)
        EXPECT_EQ(crc32(ByteView(data).first(n)), bitwise(ByteView(data).first(n)));
    // Extending by zero bytes without reading them (used to renumber pages).
    for (std::size_t zeros : std::vector<std::size_t>{0, 1, 7, 4096, 65000})
        EXPECT_EQ(crc32_append_zeros(crc32(B("seq!")), zeros), crc32(B("seq!") + Bytes(zeros, 0))) << zeros;

    const Bytes page = stream({{{{B("x")}}, 0, kBeginningOfStream}});
    auto changed = [&](std::size_t at, std::uint8_t value) {
        Bytes out = page;
        out[at] = value;
        return out;
    };
    // The page's structure is checked when it is read; its checksum is
    // reported, for the caller to decide.
    struct Case {
        Bytes bytes;
        const char* error;
        bool checksum_ok = true;
    };
    const std::vector<Case> cases = {
        {page, nullptr},
        {changed(page.size() - 1, 'y'), nullptr, false},
        {changed(kChecksumOffset, page[kChecksumOffset] ^ 1), nullptr, false},
        {changed(4, 1), kBadPageVersion},
        {Bytes(page.begin(), page.end() - 1), kTruncatedPage},
        {Bytes(page.begin(), page.begin() + 20), kTruncatedPage},
        {B("RIFF") + Bytes(40, 0), kMissingPageMagic},
    };
    for (const auto& c : cases) {
        MemorySource src(c.bytes);
        auto read = read_page(src, 0);
        EXPECT_EQ(read ? std::string() : read.error().message, c.error ? std::string(c.error) : std::string());
        if (read) {
            EXPECT_EQ(read->checksum_matches(), c.checksum_ok);
        }
    }
}

}  // namespace
}  // namespace tw
