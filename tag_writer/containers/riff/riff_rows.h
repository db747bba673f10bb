#pragma once

#include "containers/container_row.h"

namespace tw {

// WAV (RIFF) and AIFF (FORM): tags in chunks, an ID3v2 tag in an "id3 " or "ID3 "
// chunk beside the format's own (RIFF INFO, AIFF text chunks).
extern const ContainerRow kWavRow;
extern const ContainerRow kAiffRow;

// The tags in the order of their chunks.
Result<TaggedFile> read_wav_generic(const ByteSource& file);
Result<TaggedFile> read_aiff_generic(const ByteSource& file);

}  // namespace tw
