#pragma once

#include <cstdint>

#include "tags/id3v2/frame.h"

namespace tw {

// The rating in an ID3v2 tag: clears every rating this program knows and,
// when `write` is set, appends a POPM frame of our own (rating byte `raw`,
// play counter 0) and a TXXX frame "RATING" with `raw` in decimal.
//
// Cleared: every POPM frame except those of another owner that count plays
// (another player's play count is its own data: such a frame stays where it
// is, with its owner and counter, and takes the new rating byte, 0 on a
// clear), and every TXXX frame described "RATING" in any letter case.
void rewrite_id3v2_rating(id3v2::Tag& tag, bool write, std::uint8_t raw);

}  // namespace tw
