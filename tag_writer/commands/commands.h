#pragma once

#include <string>

#include "arguments.h"
#include "core/result.h"
#include "write_result.h"

namespace tw {

// Each command reads its value (argument 3) at most once, checks it fully
// before the track is opened, edits and saves the track, and reports what it
// wrote.
Result<WriteResult> set_bpm(const std::string& path, const Arguments& args);
Result<WriteResult> set_rating(const std::string& path, const Arguments& args);
Result<WriteResult> set_genre(const std::string& path, const Arguments& args);
Result<WriteResult> set_tags(const std::string& path, const Arguments& args);

// Reads the command word and the track path and runs the command.
Result<WriteResult> run_command(const Arguments& args);

}  // namespace tw
