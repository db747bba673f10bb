#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "tags/mp4/item_list.h"

namespace tw::mp4 {

// The item writers of the four commands. Each removes every identity it
// manages (whether or not there is a value, so no value clears them), then
// puts in its items, each with one value, which end up last in the list.

inline constexpr FourCC kTempo = fourcc("tmpo");
// Readers take "tmpo" as a signed 16-bit integer.
inline constexpr std::uint32_t kMaxTempo = 32767;

// The "tmpo" item for a BPM: a two-byte signed integer, the only width that
// readers agree on (a four-byte one reads as 0 in some). None above kMaxTempo.
std::optional<Item> tempo_item(std::uint32_t bpm);

// "tmpo" (see tempo_item; left out when the BPM does not fit) and freeform
// "BPM" (the decimal text, whatever the BPM).
void write_mp4_bpm(std::optional<std::uint32_t> bpm, ItemList& list);

// "rate" and freeform "RATING", both the raw value as decimal text.
void write_mp4_rating(bool write, std::uint8_t raw, ItemList& list);

// "©gen" as text.
void write_mp4_genre(const std::optional<std::string>& genre, ItemList& list);

// Clears freeform "TAGS", "TAG" and "KEYWORDS"; writes freeform "TAGS".
void write_mp4_tags(const std::optional<std::string>& keywords, ItemList& list);

}  // namespace tw::mp4
