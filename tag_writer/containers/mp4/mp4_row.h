#pragma once

#include "containers/container_row.h"

namespace tw {

// MP4 and its relatives (M4A, M4B, 3GP, ...): the item list at
// moov > udta > meta > ilst.
extern const ContainerRow kMp4Row;

// An MP4 file holds at most one tag: its item list. A file without one has
// no tag, and the command's edit starts from a new empty list.
Result<TaggedFile> read_mp4_generic(const ByteSource& file);
Result<void> write_mp4_tag(FileImage& image, const GenericTag& tag);

}  // namespace tw
