#pragma once

#include <string>

#include "core/error.h"

namespace tw {

// Writes the whole line with as few writes as the system allows, so that a
// reader never sees half of it; the errno of a failed write, or 0.
int write_line(int fd, const std::string& line);

// Writes the error's line (control characters escaped, so that it stays one
// line) and gives the exit status of a failed run, 1.
int write_error_line(int fd, const Error& error);

}  // namespace tw
