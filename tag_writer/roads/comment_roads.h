#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/result.h"

namespace tw {

// The roads of the rating and keyword commands for ".flac", ".ogg" and
// ".opus" paths: the file's own Vorbis comment block is edited field by field
// and written back by the comment save.
enum class CommentRoad { flac, ogg_vorbis, opus };

Result<void> comment_road_rating(const std::string& path, CommentRoad road, bool write, std::uint8_t raw);
Result<void> comment_road_tags(const std::string& path, CommentRoad road, const std::optional<std::string>& list);

}  // namespace tw
