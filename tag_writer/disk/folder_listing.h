#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"

namespace tw {

// The names in the folder `dir` that hold `part`, from a listing of the
// folder that began after this call: all that a listing made now would
// tell. Callers that ask for the same folder and part at the same time (the
// saves of a batch, in a folder of many tracks) share one listing, so that
// a large folder is read once for them all rather than once for each.
Result<std::vector<std::string>> folder_names_holding(const std::string& dir, std::string_view part);

}  // namespace tw
