#include <gtest/gtest.h>

#include "core/byte_reader.h"
#include "core/byte_writer.h"

namespace tw {
namespace {

// Each field against bytes written out by hand, and read back by the reader.
TEST(ByteWriter, PutsEachWidthInItsByteOrder) {
    Bytes out;
    put_be16(out, 0x0102);
    put_le16(out, 0x0102);
    put_be24(out, 0x010203);
    put_be32(out, 0x01020304);
    put_le32(out, 0x01020304);
    put_be64(out, 0x0102030405060708);
    put_le64(out, 0x0102030405060708);
    put_synchsafe(out, 0x0FFFFFFF);
    put_synchsafe(out, 257);
    const Bytes expected{1, 2, 2, 1, 1, 2, 3, 1, 2, 3, 4, 4,    3,    2,    1,    1, 2, 3, 4, 5,
                         6, 7, 8, 8, 7, 6, 5, 4, 3, 2, 1, 0x7F, 0x7F, 0x7F, 0x7F, 0, 0, 2, 1};
    EXPECT_EQ(out, expected);

    ByteReader r(out);
    EXPECT_EQ(*r.be16(), 0x0102);
    EXPECT_EQ(*r.le16(), 0x0102);
    EXPECT_EQ(*r.be24(), 0x010203u);
    EXPECT_EQ(*r.be32(), 0x01020304u);
    EXPECT_EQ(*r.le32(), 0x01020304u);
    EXPECT_EQ(*r.be64(), 0x0102030405060708u);
}

TEST(ByteWriter, VariableWidthsAndStoresTouchOnlyTheirBytes) {
    Bytes out;
    put_be(out, 0xFFFFFFFFFFFFFF80, 1);  // the low byte of a negative value
    put_be(out, 0x0A0B0C0D0E, 5);
    EXPECT_EQ(out, (Bytes{0x80, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E}));

    Bytes data(10, 0xEE);
    store_be32(std::span(data).subspan(1, 4), 0x01020304);
    store_le32(std::span(data).subspan(5, 4), 0x01020304);
    EXPECT_EQ(data, (Bytes{0xEE, 1, 2, 3, 4, 4, 3, 2, 1, 0xEE}));
    store_be(std::span(data).subspan(2, 2), 0xABCD, 2);
    EXPECT_EQ(data, (Bytes{0xEE, 1, 0xAB, 0xCD, 4, 4, 3, 2, 1, 0xEE}));
}

}  // namespace
}  // namespace tw
