#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "tags/mp4/item_list.h"

namespace tw::mp4 {

inline constexpr FourCC kTempo = fourcc("tmpo");
// Readers take "tmpo" as a signed 16-bit integer.
inline constexpr std::uint32_t kMaxTempo = 32767;

// The "tmpo" value for a BPM: a two-byte signed integer, the only width that
// readers agree on (a four-byte one reads as 0 in some). None above
// kMaxTempo, and, for a text, none unless it is decimal digits alone: a value
// that is no BPM in range is left out rather than stored in a form readers
// take for another number.
std::optional<DataValue> tempo_value(std::uint32_t bpm);
std::optional<DataValue> tempo_value(std::string_view decimal);

// The "tmpo" item holding tempo_value(bpm).
std::optional<Item> tempo_item(std::uint32_t bpm);

}  // namespace tw::mp4
