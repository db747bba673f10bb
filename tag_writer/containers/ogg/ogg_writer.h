#pragma once

#include "containers/container.h"
#include "core/result.h"
#include "disk/file_image.h"
#include "tags/vorbis_comments.h"

namespace tw {

// Writes `block` as the comment header of the Ogg stream of `codec` (vorbis,
// opus or speex) that the image starts with. The header packets are laid out
// on freshly built pages; the pages after them are kept as they are when
// their number does not change, and are otherwise renumbered and
// re-checksummed while they are streamed.
Result<void> write_ogg_comments(FileImage& image, const VorbisComments& block, Container codec);

}  // namespace tw
