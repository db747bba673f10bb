#pragma once

#include <optional>

#include "core/byte_source.h"
#include "core/result.h"
#include "tags/id3v1.h"

namespace tw {

// The tags that sit at the end of MPEG, AAC, APE, Musepack and WavPack
// files: an APE tag, then an ID3v1 tag in the last 128 bytes.
struct EndTags {
    std::optional<Bytes> ape;    // the whole tag, header and footer included
    std::optional<Bytes> id3v1;  // the 128-byte record
};

// Reads them, never below `not_before` (the end of a leading tag).
Result<EndTags> read_end_tags(const ByteSource& file, std::uint64_t not_before);

// Where the ID3v1 tag starts, or the file size when there is none.
Result<std::uint64_t> id3v1_start(const ByteSource& file);

}  // namespace tw
