#pragma once

#include "containers/container_row.h"

namespace tw {

// MPEG audio (layers I to III): an ID3v2 tag at the start, an APE tag and an
// ID3v1 record at the end.
extern const ContainerRow kMpegRow;

// Leading tag first, then the tags at the end, the richer one first.
Result<TaggedFile> read_mpeg_generic(const ByteSource& file);
Result<void> write_mpeg_tag(FileImage& image, const GenericTag& tag);

// 0xFF then a byte with its top three bits set, and layer bits other than
// 00 (those are ADTS's).
bool is_mpeg_frame_sync(std::uint8_t b0, std::uint8_t b1);

}  // namespace tw
