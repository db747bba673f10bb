#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/result.h"

namespace tw {

// The MP4 road: paths of the MP4 family have their item list edited directly
// by the command's item writer, then saved into the file.
Result<void> mp4_road_bpm(const std::string& path, std::optional<std::uint32_t> bpm);
Result<void> mp4_road_rating(const std::string& path, bool write, std::uint8_t raw);
Result<void> mp4_road_genre(const std::string& path, const std::optional<std::string>& genre);
Result<void> mp4_road_tags(const std::string& path, const std::optional<std::string>& list);

}  // namespace tw
