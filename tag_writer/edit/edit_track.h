#pragma once

#include <span>
#include <string>

#include "core/result.h"
#include "edit/edit_request.h"

namespace tw {

// Edits the track at `path`: picks the row of its extension, opens the
// track once, locked, as the road opens it (see road_opening), plans the
// edit (see plan_edit) and commits the image (save/rewrite.h).
Result<void> edit_track(const std::string& path, const EditRequest& request);

// Several edits of the track at `path`, in order, saved at once: the track
// ends as the edits run one at a time would leave it (see plan_edits), or,
// on any failure, as it was. Each edit's road opens the track as a run of
// that edit alone would, and names a failure to open it the same way.
Result<void> edit_track(const std::string& path, std::span<const EditRequest> requests);

// The context placed above a failure to open a track for writing.
Error unable_to_open(const std::string& path, const Error& lower);

}  // namespace tw
