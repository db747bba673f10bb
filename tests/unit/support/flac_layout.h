// FLAC streams read back in the tests: blocks made up for a layout, and the
// blocks and audio of a written file.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>
#include <vector>

#include "containers/flac/flac_file.h"
#include "core/byte_source.h"
#include "support/flac_bytes.h"

namespace tw::testing {

enum : std::uint8_t { SI = 0, PAD = 1, APP = 2, SEEK = 3, VC = 4, CUE = 5, PIC = 6 };

using Block = FlacBlock;
inline Block blk(std::uint8_t type, std::size_t n) { return {type, Bytes(n, static_cast<std::uint8_t>(0x40 + type))}; }

inline Bytes picture(std::string_view data) { return picture_structure({}, B(data)); }

// The blocks of a written file, as (type, content), checking that only the
// last carries the last-block flag; and the bytes after them.
struct Layout {
    std::vector<std::uint8_t> types;
    std::vector<Bytes> contents;
    Bytes audio;
};
inline Layout layout(const Bytes& file) {
    MemorySource src(file);
    Layout out;
    auto blocks = flac::read_blocks(src, 0);
    EXPECT_TRUE(blocks) << blocks.error().render();
    if (!blocks) return out;
    for (std::size_t i = 0; i < blocks->size(); ++i) {
        const auto& b = (*blocks)[i];
        EXPECT_EQ(b.last, i + 1 == blocks->size());
        out.types.push_back(b.type);
        out.contents.push_back(*src.read_exact(b.content_offset(), b.length, "short"));
    }
    out.audio.assign(file.begin() + static_cast<std::ptrdiff_t>(blocks->back().end()), file.end());
    return out;
}

}  // namespace tw::testing
