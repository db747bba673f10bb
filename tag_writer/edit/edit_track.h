#pragma once

#include <string>

#include "core/result.h"
#include "edit/edit_request.h"

namespace tw {

// Edits the track at `path`: picks the row of its extension, opens the
// track once, locked, as the road opens it (see road_opening), plans the
// edit (see plan_edit) and commits the image (save/rewrite.h).
Result<void> edit_track(const std::string& path, const EditRequest& request);

// The context placed above a failure to open a track for writing.
Error unable_to_open(const std::string& path, const Error& lower);

}  // namespace tw
