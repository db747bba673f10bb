#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tw::id3v2 {

// The ID3v2.4 identifier of an ID3v2.2 frame; none for frames with no
// counterpart. The date frames get their ID3v2.3 names (see date_upgrade.h).
std::optional<std::string> upgrade_v22_id(std::string_view id);

// The ID3v2.4 identifier of an ID3v2.3 frame (the few that were renamed);
// every other identifier is kept. The date frames are left to date_upgrade.h.
std::string upgrade_v23_id(std::string_view id);

}  // namespace tw::id3v2
