#pragma once

#include "core/result.h"
#include "disk/file_image.h"
#include "tags/id3v2/frame.h"

namespace tw {

// Where tags go in files whose tags sit at the start and at the end (MPEG,
// AAC, APE, Musepack, WavPack). The end tags take the finished tag bytes;
// empty bytes remove the tag.

// Replaces the ID3v2 tag at offset 0 (header, body and footer), or puts the
// tag in front of the file when it has none; a tag without frames removes
// it. The new tag takes the old one's length when its frames fit in it, so
// that the audio keeps its offset (id3v2::render_tag_into).
Result<void> write_id3v2_at_start(FileImage& image, const id3v2::Tag& tag);

// Overwrites the ID3v1 record in the last 128 bytes, appends one when there is
// none, or cuts the record away.
Result<void> write_id3v1_at_end(FileImage& image, Bytes record);

// Replaces the APE tag that ends where the ID3v1 tag starts (or at the end of
// the file), or puts the tag there.
Result<void> write_ape_at_end(FileImage& image, Bytes tag);

}  // namespace tw
