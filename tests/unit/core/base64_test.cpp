// Base64 against published vectors: RFC 4648's own, and 48 bytes whose
// encoding is the whole alphabet in order, so every symbol maps both ways.
#include <gtest/gtest.h>

#include "core/base64.h"
#include "support/bytes.h"

namespace tw {
namespace {

using namespace tw::testing;

TEST(Base64, Rfc4648VectorsBothWays) {
    struct Case {
        const char* plain;
        const char* encoded;
    };
    for (const Case& c : {Case{"", ""}, Case{"f", "Zg=="}, Case{"fo", "Zm8="}, Case{"foo", "Zm9v"},
                          Case{"foob", "Zm9vYg=="}, Case{"fooba", "Zm9vYmE="}, Case{"foobar", "Zm9vYmFy"}}) {
        EXPECT_EQ(base64_encode(B(c.plain)), c.encoded);
        EXPECT_EQ(base64_decode(c.encoded), B(c.plain));
    }
}

TEST(Base64, EverySymbolOfTheAlphabet) {
    const Bytes bytes{0x00, 0x10, 0x83, 0x10, 0x51, 0x87, 0x20, 0x92, 0x8B, 0x30, 0xD3, 0x8F, 0x41, 0x14, 0x93, 0x51,
                      0x55, 0x97, 0x61, 0x96, 0x9B, 0x71, 0xD7, 0x9F, 0x82, 0x18, 0xA3, 0x92, 0x59, 0xA7, 0xA2, 0x9A,
                      0xAB, 0xB2, 0xDB, 0xAF, 0xC3, 0x1C, 0xB3, 0xD3, 0x5D, 0xB7, 0xE3, 0x9E, 0xBB, 0xF3, 0xDF, 0xBF};
    const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    EXPECT_EQ(base64_encode(bytes), alphabet);
    EXPECT_EQ(base64_decode(alphabet), bytes);
    EXPECT_EQ(base64_encode(Bytes{0xFB, 0xFF}), "+/8=");
}

// What the decoder lets pass: line breaks (long fields are wrapped) and missing
// padding; a stray symbol, data after the padding or a group that cannot
// carry a byte fail.
TEST(Base64, DecodesLeniencyAndRejectsDamage) {
    EXPECT_EQ(base64_decode("Zm9v\r\nYmFy"), B("foobar"));
    EXPECT_EQ(base64_decode("Zm8"), B("fo"));
    for (const char* bad : {"Zm9v!", "Z", "Zg=a", "Zg===", "Z==="}) EXPECT_FALSE(base64_decode(bad)) << bad;
}

}  // namespace
}  // namespace tw
