// SHA-256 against the published test vectors, fed whole and in uneven pieces.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/sha256.h"

namespace tw {
namespace {

std::string hex(const Sha256Digest& d) {
    std::string out;
    char two[3];
    for (auto b : d) {
        std::snprintf(two, sizeof two, "%02x", b);
        out += two;
    }
    return out;
}

Bytes bytes_of(const std::string& s) { return Bytes(s.begin(), s.end()); }

TEST(Sha256, PublishedVectorsWholeAndInPieces) {
    struct Case {
        std::string input;
        const char* digest;
    };
    const std::vector<Case> cases = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const auto& c : cases) {
        const Bytes input = bytes_of(c.input);
        EXPECT_EQ(hex(sha256(input)), c.digest);
        Sha256 pieces;
        for (std::size_t at = 0, step = 1; at < input.size(); at += step, step = step * 3 % 97 + 1) {
            pieces.update(ByteView(input).subspan(at, std::min(step, input.size() - at)));
        }
        EXPECT_EQ(hex(pieces.finish()), c.digest) << c.input.size();
    }
}

}  // namespace
}  // namespace tw
