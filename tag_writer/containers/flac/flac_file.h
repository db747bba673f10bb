#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "containers/mpeg/mpeg_file.h"
#include "core/byte_source.h"
#include "core/messages.h"
#include "core/result.h"
#include "tags/vorbis_comments.h"

namespace tw {

namespace flac {

enum BlockType : std::uint8_t {
    streaminfo = 0,
    padding = 1,
    application = 2,
    seektable = 3,
    vorbis_comment = 4,
    cuesheet = 5,
    picture = 6,
};

inline constexpr std::size_t kBlockHeaderSize = 4;
inline constexpr std::uint32_t kMaxBlockLength = 0xFFFFFF;  // a 24-bit length field
inline constexpr std::uint8_t kLastBlockFlag = 0x80;
// The padding a save leaves at the end of the metadata when the last block is
// not padding already, or when that padding is too small for the edit.
inline constexpr std::uint32_t kPreferredPadding = 1024;

// Where one metadata block lies in the file.
struct Block {
    std::uint8_t type = 0;
    bool last = false;
    std::uint64_t offset = 0;  // of its 4-byte header
    std::uint32_t length = 0;  // of its content (see read_blocks)
    std::uint64_t content_offset() const { return offset + kBlockHeaderSize; }
    std::uint64_t end() const { return content_offset() + length; }
};

// The 4-byte block header at `offset`: the last-block flag and the type in
// the first byte, the 24-bit big-endian length of the content after it.
Block parse_block_header(ByteView head, std::uint64_t offset);

// The metadata blocks of the stream whose "fLaC" marker is at `stream_start`,
// up to the one flagged last. The first must be STREAMINFO, and every block
// must lie within the file. A VORBIS_COMMENT or PICTURE block whose fields
// run past its stated length is given its real length when that is
// unambiguous (then `length` differs from the stored length field), and
// refused otherwise (see flac_file.cpp for the rule).
Result<std::vector<Block>> read_blocks(const ByteSource& file, std::uint64_t stream_start);

}  // namespace flac

// A FLAC file as far as its tags go.
struct FlacFile {
    std::optional<LeadingId3v2> id3v2;  // an ID3v2 tag in front of the stream
    bool has_comment_block = false;
    // The vendor and fields of the first VORBIS_COMMENT block (a later one,
    // which some writers add, is not the file's: it is left as it is), and
    // every picture: the PICTURE blocks as stored, then those from the
    // comment block's picture fields.
    VorbisComments comments;
};

Result<FlacFile> read_flac_file(const ByteSource& file);

}  // namespace tw
