#pragma once

#include <string>

namespace tw {

// Writes the whole line with as few writes as the system allows, so that a
// reader never sees half of it; the errno of a failed write, or 0.
int write_line(int fd, const std::string& line);

}  // namespace tw
