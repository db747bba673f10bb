#pragma once

#include <cstdint>
#include <optional>

#include "core/byte_source.h"
#include "core/result.h"
#include "tags/aiff_text.h"
#include "tags/id3v2/reader.h"

namespace tw {

// The tags of an AIFF or AIFF-C file, with the offsets of their first chunks
// (for their order).
struct AiffFile {
    std::optional<id3v2::ReadTag> id3v2;
    std::uint64_t id3v2_offset = 0;
    std::optional<AiffText> text;  // NAME, AUTH, "(c) ", ANNO and COMT chunks, in file order
    std::uint64_t text_offset = 0;
};

// Reads a FORM file of type AIFF or AIFC: checks its header, a "COMM" chunk
// that describes audio and, when that names sample frames, an "SSND" chunk;
// reads the first ID3v2 chunk and every text chunk.
Result<AiffFile> read_aiff_file(const ByteSource& file);

}  // namespace tw
