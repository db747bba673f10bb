#pragma once

#include "containers/container_row.h"

namespace tw {

// FLAC: the comment block and the pictures, and an ID3v2 tag in front of the
// stream that a save may only remove.
extern const ContainerRow kFlacRow;

// An ID3v2 tag in front of the stream comes first, as it does in the file.
// The comment block and the pictures make one Vorbis comments tag, present
// when the file has either.
Result<TaggedFile> read_flac_generic(const ByteSource& file);
Result<void> write_flac_tag(FileImage& image, const GenericTag& tag);

}  // namespace tw
