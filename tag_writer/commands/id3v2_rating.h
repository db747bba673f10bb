#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "generic/generic_tag.h"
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

// The same rules for the ID3v2 tags of a file on the generic road, where a
// POPM frame is a rating item holding the frame's body. The frames that keep
// a play count are taken out before the command clears its keys, take the
// new rating byte (`rating`, 0 on a clear), and are put back where they were.
struct KeptPlayCount {
    std::size_t tag = 0;       // index in the file's tags
    std::size_t position = 0;  // index among that tag's items
    GenericItem item;
};
std::vector<KeptPlayCount> take_generic_play_counts(TaggedFile& file, std::uint8_t rating);
void put_back_generic_play_counts(TaggedFile& file, std::vector<KeptPlayCount> kept);
// Removes the user-text items described "RATING" in any letter case.
void remove_generic_rating_texts(TaggedFile& file);

}  // namespace tw
