#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/byte_source.h"
#include "core/result.h"
#include "tags/id3v2/reader.h"
#include "tags/riff_info.h"

namespace tw {

// The chunk structure shared by WAV (RIFF, little-endian sizes) and AIFF
// (FORM, big-endian sizes): a 12-byte container header ("RIFF"/"FORM", the
// size of what follows, the form type), then chunks of a four-character
// identifier, a 4-byte size and the content, with one pad byte after content
// of odd size that the size does not count.
inline constexpr std::uint64_t kContainerHeaderSize = 12;
inline constexpr std::uint64_t kChunkHeaderSize = 8;

struct ContainerRow;

// What sets the two chunk files apart: the byte order of their sizes, the
// container whose name their errors carry, and the names of the chunks a save
// writes. Readers disagree on the ID3v2 chunk's letter case: in WAV files the
// lower-case name is the one every reader takes (one knows no other), in AIFF
// files the upper-case one (two know no other). The filler chunk is room that
// every reader skips, kept so that a later tag can grow without moving the audio.
struct ChunkLayout {
    const ContainerRow* row;
    bool little_endian_sizes;
    std::string_view id3v2_chunk_id;
    std::string_view filler_chunk_id;
};

extern const ChunkLayout kWavChunks;   // RIFF
extern const ChunkLayout kAiffChunks;  // FORM

struct ChunkHeader {
    std::string id;
    std::uint32_t size = 0;
    std::uint64_t offset = 0;  // of the chunk header

    std::uint64_t content_offset() const { return offset + kChunkHeaderSize; }
    std::uint64_t content_end() const { return content_offset() + size; }
    std::uint64_t padded_end() const { return content_end() + (size % 2); }
};

// What a visitor tells the walk after each chunk.
enum class WalkStep { next, stop };

// Walks the chunks after the container header to the end of the file (not
// to the end the container's size names: some writers put chunks after it),
// calling `visit` for each until it says stop. An error from `visit` ends the
// walk and is returned. The walk ends quietly where fewer than 8 bytes are
// left or where the bytes cannot start a chunk (an identifier that is not
// printable ASCII: junk after the last chunk). A chunk whose content runs
// past the end of the file fails with "<container>: ...". Returns the end of
// the last chunk visited, pad byte included, which lies one byte past the end
// of the file when a writer left that byte out.
Result<std::uint64_t> walk_chunks(const ByteSource& file, const ChunkLayout& layout,
                                  const std::function<Result<WalkStep>(const ChunkHeader&)>& visit);

// "ID3 " and "id3 ": the names under which WAV and AIFF files carry an ID3v2 tag.
bool is_id3v2_chunk(std::string_view id);

// The filler chunk a save leaves as room: "JUNK" in WAV, "FLLR" in AIFF.
bool is_filler_chunk(const ChunkLayout& layout, std::string_view id);

// The ID3v2 tag held in a chunk, which may hold padding after the tag.
Result<id3v2::ReadTag> read_id3v2_chunk(const ByteSource& file, const ChunkHeader& chunk);

// Whether a WAV chunk is a "LIST" chunk of type INFO: the list the RIFF INFO
// tag lives in.
Result<bool> is_info_list(const ByteSource& file, const ChunkHeader& chunk);

// The tags of a WAV file, with the offsets of their chunks (for their order).
struct WavFile {
    std::optional<id3v2::ReadTag> id3v2;
    std::uint64_t id3v2_offset = 0;
    std::optional<RiffInfo> info;
    std::uint64_t info_offset = 0;
};

// Reads a RIFF WAVE file: checks its header, a "fmt " chunk that describes
// audio and a "data" chunk whose size is known (neither 0 nor past the end of
// the file), and reads the first ID3v2 chunk and the first
// LIST chunk of type INFO.
Result<WavFile> read_wav_file(const ByteSource& file);

}  // namespace tw
