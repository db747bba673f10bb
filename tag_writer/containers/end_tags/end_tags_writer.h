#pragma once

#include "core/result.h"
#include "disk/file_image.h"

namespace tw {

// Where the tags at the end go (MPEG, AAC, APE, Musepack, WavPack): each
// writer takes the finished tag bytes; empty bytes remove the tag.

// Overwrites the ID3v1 record in the last 128 bytes, appends one when there is
// none, or cuts the record away.
Result<void> write_id3v1_at_end(FileImage& image, Bytes record);

// Replaces the APE tag that ends where the ID3v1 tag starts (or at the end of
// the file), or puts the tag there.
Result<void> write_ape_at_end(FileImage& image, Bytes tag);

}  // namespace tw
