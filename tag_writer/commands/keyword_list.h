#pragma once

#include <optional>
#include <string>

namespace tw {

// The canonical keyword list: items split at ',', '/', ';' and '|', trimmed
// of white space, empty ones dropped, joined with "; ". Nothing when no item
// is left.
std::optional<std::string> normalize_tags(const std::optional<std::string>& raw);

// True when an item of the list is "vinyl", "vinyl-rip", "needledrop" or
// "needle-drop", ASCII letters compared without regard to case.
bool detect_vinyl_rip(const std::optional<std::string>& list);

}  // namespace tw
