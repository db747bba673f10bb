#pragma once

#include <string>

#include "core/result.h"

namespace tw {

// The roads whose containers this build cannot edit yet. They open the track
// as their finished form will (so opening errors read the same) and then fail
// plainly instead of pretending to have written anything.
Result<void> mp4_road_unavailable(const std::string& path);
Result<void> comment_road_unavailable(const std::string& path, const char* container_name);

}  // namespace tw
