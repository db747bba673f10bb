#pragma once

#include <optional>

#include "containers/end_tags/end_tags.h"
#include "core/byte_source.h"
#include "core/result.h"
#include "tags/id3v2/reader.h"

namespace tw {

// An ID3v2 tag at offset 0, and where the bytes after it start.
struct LeadingId3v2 {
    id3v2::ReadTag tag;
    std::uint64_t end = 0;
};
Result<std::optional<LeadingId3v2>> read_leading_id3v2(const ByteSource& file);

// Some files carry several ID3v2 tags in a row; the stream starts after them.
// Returns the offset after the tags that start at `at` (at most 16).
Result<std::uint64_t> skip_stacked_id3v2(const ByteSource& file, std::uint64_t at);

struct MpegFile {
    std::optional<id3v2::ReadTag> id3v2;
    EndTags end_tags;
};

// Reads an MPEG audio file: its leading ID3v2 tag, its end tags, and checks
// that a valid MPEG frame header starts within 1024 bytes after the tags.
Result<MpegFile> read_mpeg_file(const ByteSource& file);

}  // namespace tw
