#pragma once

#include "core/result.h"
#include "disk/file_image.h"
#include "tags/vorbis_comments.h"

namespace tw {

// Writes `block` into the FLAC stream that the image starts with: one new
// VORBIS_COMMENT block and one PICTURE block per picture take the place of
// the old comment and picture blocks (and of PADDING blocks that are not
// last); every other block stays where it is, and the last block is always a
// PADDING block. The audio frames are not touched.
Result<void> write_flac_comments(FileImage& image, const VorbisComments& block);

}  // namespace tw
