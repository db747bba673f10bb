#pragma once

#include <functional>
#include <string>

#include "core/result.h"
#include "tags/id3v2/frame.h"

namespace tw {

// The MPEG road of the rating and keyword commands: the file's own ID3v2 tag
// (an empty one when it has none) is edited frame by frame, and written back
// with the file's ID3v1 and APE tags, which are kept as they were.
Result<void> edit_mpeg_id3v2(const std::string& path, const std::function<void(id3v2::Tag&)>& edit);

// The context placed above a failure to open a track for writing.
Error unable_to_open(const std::string& path, const Error& lower);

}  // namespace tw
