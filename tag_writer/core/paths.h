#pragma once

#include <optional>
#include <string_view>

namespace tw {

// The part of the path's last component after its last dot. A component
// whose only dot is its first character (".m4a"), and one without a dot, have
// no extension.
std::optional<std::string_view> path_extension(std::string_view path);

}  // namespace tw
