#pragma once

#include "core/result.h"
#include "disk/file_image.h"
#include "generic/generic_tag.h"
#include "tags/id3v2/frame.h"

namespace tw {

struct ChunkLayout;

// The tags that live in chunks of WAV and AIFF files. Each writer renders and
// checks its tag before it changes the image, and sets the container's size.

// A WAV file's RIFF INFO list, in place of the first one. The list and the
// filler chunk after it take up a change of length, so the audio after them
// stays where it is; a list that outgrows them moves the audio once and
// leaves a filler chunk of room behind it.
Result<void> write_wav_info_generic(FileImage& image, const GenericTag& tag);
// An AIFF file's text chunks, as one run where the first of them stood.
Result<void> write_aiff_text_generic(FileImage& image, const GenericTag& tag);

// The ID3v2 tag of WAV and AIFF files, in the first ID3v2 chunk, which keeps
// its place and size while the frames fit in it (the tag's padding takes up
// the rest). A tag that outgrows it, or a new one, is appended at the end of
// the file; a tag without frames takes its chunk out. A chunk taken out from
// before other chunks leaves a filler chunk of its length, so the audio never
// moves for it. The chunk is named "id3 " in WAV and "ID3 " in AIFF, whatever
// its old name, the names every reader takes.
// Readers take the first ID3v2 chunk for the file's tag, so when the tag is
// appended any further ID3v2 chunks (other taggers leave "ID3 " and "id3 "
// side by side) are moved, as they are, behind it; then even a tag without
// frames is written, or the next reader would see an older tag in its place.
Result<void> write_id3v2_chunk(FileImage& image, const ChunkLayout& layout, const id3v2::Tag& tag);

}  // namespace tw
