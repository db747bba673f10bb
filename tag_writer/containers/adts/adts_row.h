#pragma once

#include "containers/container_row.h"

namespace tw {

// A raw AAC stream in ADTS frames: an ID3v2 tag at the start, an ID3v1
// record at the end. No extension of its own: ".aac" takes the MP4 road
// (see the MP4 row), whose commands' generic road reads the file as this.
extern const ContainerRow kAdtsRow;

// The leading ID3v2 tag, then the ID3v1 record.
Result<TaggedFile> read_aac_generic(const ByteSource& file);
Result<void> write_adts_tag(FileImage& image, const GenericTag& tag);

// 0xFF then a byte with its top three bits set and layer bits 00.
bool is_adts_frame_sync(std::uint8_t b0, std::uint8_t b1);

}  // namespace tw
