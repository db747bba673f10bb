#pragma once

#include <cstdint>
#include <optional>

#include "tags/mp4/item_list.h"

namespace tw::mp4 {

inline constexpr FourCC kTempo = fourcc("tmpo");
// Readers take "tmpo" as a signed 16-bit integer.
inline constexpr std::uint32_t kMaxTempo = 32767;

// The "tmpo" item for a BPM: a two-byte signed integer, the only width that
// readers agree on (a four-byte one reads as 0 in some). None above kMaxTempo.
std::optional<Item> tempo_item(std::uint32_t bpm);

}  // namespace tw::mp4
