#pragma once

#include "commands/arguments.h"

namespace tw {

// A run of one command (any but batch): its result line on `output`, or one
// error line on `errors`; the exit status, 0 or 1. A result line that cannot
// be written after an edit is reported as such: the track holds the edit, and
// the host, which got no line, must not take it for unchanged.
int run_one_command(const Arguments& args, int output, int errors);

}  // namespace tw
