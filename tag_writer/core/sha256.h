#pragma once

#include <array>
#include <cstdint>

#include "core/bytes.h"

namespace tw {

using Sha256Digest = std::array<std::uint8_t, 32>;

// SHA-256 (FIPS 180-4), fed in pieces: what ties a save's journal to the
// record on the track that names it. A plain checksum would let whoever can
// put a file beside the track make one with chosen bytes that still matches.
class Sha256 {
public:
    Sha256();
    void update(ByteView bytes);
    // The digest of everything fed; the object is spent afterwards.
    Sha256Digest finish();

private:
    void block(const std::uint8_t* p);

    std::array<std::uint32_t, 8> state_;
    std::array<std::uint8_t, 64> buffer_{};
    std::size_t buffered_ = 0;
    std::uint64_t length_ = 0;
};

Sha256Digest sha256(ByteView bytes);

}  // namespace tw
