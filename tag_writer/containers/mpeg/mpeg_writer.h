#pragma once

#include "core/result.h"
#include "disk/file_image.h"
#include "tags/id3v2/frame.h"

namespace tw {

// The leading ID3v2 tag of an MPEG file (and of the other streams that may
// follow one: ADTS, and FLAC, Monkey's Audio and Musepack for its removal).
// Replaces the ID3v2 tag at offset 0 (header, body and footer), or puts the
// tag in front of the file when it has none; a tag without frames removes
// it. The new tag takes the old one's length when its frames fit in it, so
// that the audio keeps its offset (id3v2::render_tag_into).
Result<void> write_id3v2_at_start(FileImage& image, const id3v2::Tag& tag);

// For streams that may not carry a leading ID3v2 tag (FLAC, Monkey's Audio,
// Musepack): a tag without frames removes the one there; a tag with frames
// is refused.
Result<void> remove_id3v2_at_start(FileImage& image, const id3v2::Tag& tag);

}  // namespace tw
