#pragma once

#include <optional>

#include "core/byte_source.h"
#include "core/result.h"
#include "tags/id3v2/reader.h"

namespace tw {

// The tags of a raw AAC stream in ADTS frames: an ID3v2 tag at the start and
// an ID3v1 record at the end. (An APE tag is not one of the tags this
// container takes; one at the end is left as it is.)
struct AdtsFile {
    std::optional<id3v2::ReadTag> id3v2;
    std::optional<Bytes> id3v1;  // the 128-byte record
};

// Reads the tags and checks that a valid ADTS frame starts within 1024 bytes
// after the leading tags, and that the frame after it, when there is room
// for one, starts with a frame sync too.
Result<AdtsFile> read_adts_file(const ByteSource& file);

}  // namespace tw
