#pragma once

#include <span>

#include "core/byte_source.h"
#include "core/result.h"
#include "disk/file_image.h"
#include "edit/edit_request.h"
#include "edit/road_table.h"

namespace tw {

// Plans an edit: reads the track from `source` the way the road of `row`
// (see road_of) reads it, applies the request's edit for that road, and
// renders the new file as an image over `source`. Nothing is written; the
// image reads through to `source`, which must outlive it. Every failure of
// the read or the render is returned, and the image is then dropped.
Result<FileImage> plan_edit(const ByteSource& source, const RoadRow& row, const EditRequest& request);

// Plans several edits of one track, in order, each on the file the one
// before it makes (each on its own road): the image reads as the track would
// after the edits ran one at a time, and is over `source` alone, so that one
// save carries them all out. The first failure is returned.
Result<FileImage> plan_edits(const ByteSource& source, const RoadRow& row, std::span<const EditRequest> requests);

}  // namespace tw
