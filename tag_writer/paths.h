#pragma once

#include <optional>
#include <string_view>

namespace tw {

// The part of the path's last component after its last dot. A component
// whose only dot is its first character (".m4a"), and one without a dot, have
// no extension.
std::optional<std::string_view> path_extension(std::string_view path);

// Compares the extension with `name`, ASCII letters without regard to case.
bool extension_is(std::string_view path, std::string_view name);

// "m4a", "mp4", "aac" and "alac": the paths whose item list is edited directly.
bool is_mp4_family_path(std::string_view path);

}  // namespace tw
