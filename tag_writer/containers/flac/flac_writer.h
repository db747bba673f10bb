#pragma once

#include "core/result.h"
#include "disk/file_image.h"
#include "tags/vorbis_comments.h"

namespace tw {

// Writes `block` into the FLAC stream that the image starts with: one new
// VORBIS_COMMENT block and one PICTURE block per picture take the place of
// the first comment block and the picture blocks (and of PADDING blocks that
// are not last); every other block, a later comment block too, stays as it
// is and in its order, and the last block is always a PADDING block. A last
// PADDING block takes up the growth (or the shrink) of the blocks before it,
// so that the audio frames keep their offset whenever it has the room; when
// it has not, the audio moves and the padding is set to the preferred size.
// The audio frames themselves are not touched.
Result<void> write_flac_comments(FileImage& image, const VorbisComments& block);

}  // namespace tw
