#pragma once

#include <memory>

#include "core/result.h"
#include "disk/file_image.h"

namespace tw {

// Several edits of one track saved at once are planned one on top of the
// other: the second on the image the first made, and so on. Only an image
// over the track itself can be committed, so each new layer is flattened
// onto the track before the next edit is planned.
//
// Returns an image over `lower.original()` that reads exactly as `upper`,
// which must have been made over `lower`. Kept ranges of `upper` become the
// pieces of `lower` they cover (so audio that stayed in place in both layers
// is still kept in place, and a save can still patch); made bytes are
// shared; a derived range of `upper` reads through `lower`, which it keeps
// alive. Adjacent pieces that continue each other are joined.
Result<FileImage> flatten_onto_lower(const FileImage& upper, std::shared_ptr<const FileImage> lower);

}  // namespace tw
