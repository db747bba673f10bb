#include "containers/riff/riff_file.h"

#include "containers/riff/riff_rows.h"
#include "core/byte_reader.h"
#include "core/messages.h"
#include "tags/id3v2/header.h"

namespace tw {

namespace {

// Tag chunks are read into memory; a size beyond this is not a tag.
constexpr std::uint64_t kMaxTagChunk = std::uint64_t{1} << 28;

}  // namespace

constinit const ChunkLayout kWavChunks{
    .row = &kWavRow, .little_endian_sizes = true, .id3v2_chunk_id = "id3 ", .filler_chunk_id = "JUNK"};

Result<std::uint64_t> walk_chunks(const ByteSource& file, const ChunkLayout& layout,
                                  const std::function<Result<WalkStep>(const ChunkHeader&)>& visit) {
    std::uint64_t at = kContainerHeaderSize, end = kContainerHeaderSize;
    while (at < file.size() && file.size() - at >= kChunkHeaderSize) {
        Bytes head = TW_TRY(file.read_exact(at, kChunkHeaderSize, kInvalidSize));
        ChunkHeader chunk;
        chunk.id = to_string(ByteView(head).first(4));
        if (!is_valid_chunk_id(chunk.id)) break;
        ByteView size_bytes = ByteView(head).subspan(4);
        chunk.size = layout.little_endian_sizes ? load_le32(size_bytes) : load_be32(size_bytes);
        chunk.offset = at;
        if (chunk.content_end() > file.size()) return fail(container_error(*layout.row, chunk_past_end(chunk.id)));
        end = chunk.padded_end();
        if (TW_TRY(visit(chunk)) == WalkStep::stop) break;
        at = end;
    }
    return end;
}

bool is_id3v2_chunk(std::string_view id) { return id == "ID3 " || id == "id3 "; }

bool is_filler_chunk(const ChunkLayout& layout, std::string_view id) { return id == layout.filler_chunk_id; }

Result<id3v2::ReadTag> read_id3v2_chunk(const ByteSource& file, const ChunkHeader& chunk) {
    Bytes head = TW_TRY(file.read_at(chunk.content_offset(), std::min<std::uint64_t>(chunk.size, id3v2::kHeaderSize)));
    id3v2::Header header = TW_TRY(id3v2::parse_header(head));
    if (header.total_length() > chunk.size) return fail(ErrorKind::truncated, kInvalidSize);
    Bytes whole = TW_TRY(file.read_exact(chunk.content_offset(), header.total_length(), kInvalidSize));
    return id3v2::parse_tag(whole);
}

Result<bool> is_info_list(const ByteSource& file, const ChunkHeader& chunk) {
    if (chunk.id != "LIST" || chunk.size < kInfoListType.size()) return false;
    Bytes type = TW_TRY(file.read_exact(chunk.content_offset(), kInfoListType.size(), kInvalidSize));
    return starts_with(type, kInfoListType);
}

Result<WavFile> read_wav_file(const ByteSource& file) {
    Bytes head = TW_TRY(file.read_at(0, kContainerHeaderSize));
    if (!has_at(head, 0, "RIFF") || !has_at(head, 8, "WAVE")) return fail(container_error(kWavRow, kWavNotRiffWave));

    WavFile out;
    std::optional<ChunkHeader> format, data, id3, info;
    auto seen = [](std::optional<ChunkHeader>& slot, const ChunkHeader& chunk) {
        if (!slot) slot = chunk;
    };
    auto note = [&](const ChunkHeader& chunk) -> Result<WalkStep> {
        if (chunk.id == "fmt ") seen(format, chunk);
        else if (chunk.id == "data") seen(data, chunk);
        else if (is_id3v2_chunk(chunk.id)) seen(id3, chunk);
        else if (!info && TW_TRY(is_info_list(file, chunk))) info = chunk;
        return WalkStep::next;
    };
    TW_TRY(walk_chunks(file, kWavChunks, note));

    if (!format) return fail(container_error(kWavRow, kWavNoFmt));
    Bytes fmt = TW_TRY(file.read_at(format->content_offset(), std::min<std::uint64_t>(format->size, 16)));
    ByteReader fields(fmt);
    if (fmt.size() < 16) return fail(container_error(kWavRow, kWavShortFmt));
    TW_CHECK(fields.skip(2));  // format tag: any codec
    const std::uint16_t channels = TW_TRY(fields.le16());
    const std::uint32_t sample_rate = TW_TRY(fields.le32());
    if (channels == 0 || sample_rate == 0) return fail(container_error(kWavRow, kWavFmtNoAudio));
    if (!data) return fail(container_error(kWavRow, kWavNoData));
    // A recorder writes the sizes when it stops; one that never stopped leaves
    // a "data" size of 0, which players read as audio running to the end of
    // the file. A chunk appended there would be played as noise, and there is
    // no end of the audio to put it behind, so such a file is not written.
    // (A size past the end of the file, as a stream leaves, fails the walk.)
    if (data->size == 0) return fail(container_error(kWavRow, kWavDataNoLength));

    if (id3) {
        out.id3v2 = TW_TRY(read_id3v2_chunk(file, *id3));
        out.id3v2_offset = id3->offset;
    }
    if (info) {
        if (info->size > kMaxTagChunk) return fail(kTooMuchData);
        const std::uint64_t type_size = kInfoListType.size();
        Bytes body = TW_TRY(file.read_exact(info->content_offset() + type_size, info->size - type_size, kInvalidSize));
        out.info = parse_riff_info(body);
        out.info_offset = info->offset;
    }
    return out;
}

}  // namespace tw
