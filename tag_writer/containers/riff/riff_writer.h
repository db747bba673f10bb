#pragma once

#include "core/result.h"
#include "disk/file_image.h"
#include "generic/generic_tag.h"
#include "tags/id3v2/frame.h"

namespace tw {

struct ChunkLayout;

// The tags that live in chunks of WAV and AIFF files. Each writer renders and
// checks its tag before it changes the image, and sets the container's size.

// A WAV file's RIFF INFO list, in place of the first one.
Result<void> write_wav_info_generic(FileImage& image, const GenericTag& tag);
// An AIFF file's text chunks, as one run where the first of them stood.
Result<void> write_aiff_text_generic(FileImage& image, const GenericTag& tag);

// The ID3v2 tag of WAV and AIFF files, as an "ID3 " chunk at the end of the
// file in place of the first ID3v2 chunk (a tag without frames removes it),
// of that chunk's size when the frames fit in it.
// Readers take the first ID3v2 chunk for the file's tag, so any further ID3v2
// chunks (other taggers leave "ID3 " and "id3 " side by side) are moved, as
// they are, behind the new one; then even a tag without frames is written,
// or the next reader would see an older tag in its place.
Result<void> write_id3v2_chunk(FileImage& image, const ChunkLayout& layout, const id3v2::Tag& tag);

}  // namespace tw
