#pragma once

#include <optional>
#include <vector>

#include "core/bytes.h"
#include "tags/mp4/item_list.h"

namespace tw::mp4 {

// The old numeric genre item "gnre" is read as a "©gen" text item: each value
// at least two bytes long whose second byte b is 1 to 192 becomes the ID3v1
// genre name number b - 1, as UTF-8 text; other values are dropped, and an
// item left without values is dropped too (nullopt).
std::optional<Item> convert_numeric_genre(const std::vector<ByteView>& payloads);

inline constexpr FourCC kNumericGenreCode = fourcc("gnre");
inline constexpr FourCC kGenreCode = fourcc("\xA9gen");

}  // namespace tw::mp4
