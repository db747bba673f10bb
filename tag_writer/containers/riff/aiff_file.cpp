#include "containers/riff/aiff_file.h"

#include <vector>

#include "containers/riff/riff_file.h"
#include "containers/riff/riff_rows.h"
#include "core/byte_reader.h"
#include "core/messages.h"

namespace tw {

namespace {

// Text chunks are read into memory; together they stay below these.
constexpr std::uint64_t kMaxTextBytes = std::uint64_t{1} << 28;
constexpr std::size_t kMaxTextChunks = 65536;

}  // namespace

constinit const ChunkLayout kAiffChunks{
    .row = &kAiffRow, .little_endian_sizes = false, .id3v2_chunk_id = "ID3 ", .filler_chunk_id = "FLLR"};

Result<AiffFile> read_aiff_file(const ByteSource& file) {
    Bytes head = TW_TRY(file.read_at(0, kContainerHeaderSize));
    const bool aifc = has_at(head, 8, "AIFC");
    if (!has_at(head, 0, "FORM") || !(has_at(head, 8, "AIFF") || aifc))
        return fail(container_error(kAiffRow, kAiffNotAiff));

    std::optional<ChunkHeader> common, sound, id3;
    std::vector<ChunkHeader> texts;
    std::uint64_t text_bytes = 0;
    TW_TRY(walk_chunks(file, kAiffChunks, [&](const ChunkHeader& chunk) -> Result<WalkStep> {
        if (chunk.id == "COMM" && !common) common = chunk;
        else if (chunk.id == "SSND" && !sound) sound = chunk;
        else if (is_id3v2_chunk(chunk.id) && !id3) id3 = chunk;
        else if (is_aiff_text_chunk(chunk.id)) {
            texts.push_back(chunk);
            text_bytes += chunk.size;
            if (text_bytes > kMaxTextBytes || texts.size() > kMaxTextChunks) return fail(kTooMuchData);
        }
        return WalkStep::next;
    }));

    if (!common) return fail(container_error(kAiffRow, kAiffNoComm));
    // Channels, sample frames, sample size, sample rate; AIFF-C adds the compression type.
    const std::uint64_t common_size = aifc ? 22 : 18;
    if (common->size < common_size) return fail(container_error(kAiffRow, kAiffShortComm));
    Bytes fields_bytes = TW_TRY(file.read_exact(common->content_offset(), common_size, kInvalidSize));
    ByteReader fields(fields_bytes);
    const std::uint16_t channels = TW_TRY(fields.be16());
    const std::uint32_t sample_frames = TW_TRY(fields.be32());
    if (channels == 0 || channels > 0x7FFF) return fail(container_error(kAiffRow, kAiffCommNoAudio));
    if (sample_frames > 0 && !sound) return fail(container_error(kAiffRow, kAiffNoSsnd));

    AiffFile out;
    if (id3) {
        out.id3v2 = TW_TRY(read_id3v2_chunk(file, *id3));
        out.id3v2_offset = id3->offset;
    }
    if (!texts.empty()) {
        AiffText text;
        for (const ChunkHeader& chunk : texts)
            text.chunks.push_back(
                AiffTextChunk{chunk.id, TW_TRY(file.read_exact(chunk.content_offset(), chunk.size, kInvalidSize))});
        out.text = std::move(text);
        out.text_offset = texts.front().offset;
    }
    return out;
}

}  // namespace tw
