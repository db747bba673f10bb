#pragma once

#include "core/messages.h"
#include "core/result.h"
#include "disk/file_image.h"
#include "generic/generic_tag.h"
#include "tags/id3v2/frame.h"

namespace tw {

// The generic save: every tag of the file, in the file object's order. Before
// each tag the container is recognised again from the content and must accept
// the tag's format; its row's writer writes it.
Result<void> save_tagged_file(const TaggedFile& file, FileImage& image);

// Writers of the MPEG road. Each recognises the container from the image and
// refuses one it cannot place the tag in; every check happens before the
// image changes.
Result<void> write_id3v2(FileImage& image, const id3v2::Tag& tag);
Result<void> write_id3v1(FileImage& image, Bytes record);
Result<void> write_ape(FileImage& image, Bytes tag);

}  // namespace tw
