#pragma once

#include <optional>
#include <string>

namespace tw {

// A run as root reaches files that no user may reach: a symbolic link that
// another user put on the way to a track could make it edit (or read out)
// a third user's private file. The kernel's protected symlinks refuse such
// a link only in sticky folders that anyone may write; this rule also
// covers folders a group may write, where a shared library lives.
//
// The first link on the way to `path` (each component, links within links
// included) that lies in a folder that users other than its owner may
// write, and whose owner is neither root nor the owner of the file it leads
// to; nullopt when there is none. Links that cannot be looked at are left to
// the open that follows, which fails on them anyway.
std::optional<std::string> planted_link_on_the_way(const std::string& path);

}  // namespace tw
