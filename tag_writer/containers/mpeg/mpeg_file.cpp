#include "containers/mpeg/mpeg_file.h"

#include "containers/mpeg/mpeg_row.h"
#include "core/byte_reader.h"
#include "core/messages.h"
#include "tags/id3v2/header.h"

namespace tw {

Result<std::optional<LeadingId3v2>> read_leading_id3v2(const ByteSource& file) {
    Bytes head = TW_TRY(file.read_at(0, id3v2::kHeaderSize));
    if (!id3v2::looks_like_header(head)) return std::optional<LeadingId3v2>{};
    id3v2::Header header = TW_TRY(id3v2::parse_header(head));
    Bytes whole = TW_TRY(file.read_exact(0, id3v2::kHeaderSize + header.size, kInvalidSize));
    LeadingId3v2 out{TW_TRY(id3v2::parse_tag(whole)), header.total_length()};
    if (out.end > file.size()) return fail(ErrorKind::truncated, kInvalidSize);
    return std::optional<LeadingId3v2>(std::move(out));
}

namespace {

// Sync, then version, layer, bitrate and sample-rate fields that are not the
// reserved or "bad" values: a real MPEG audio frame header.
bool is_frame_header(ByteView h) {
    if (h.size() < 4 || h[0] != 0xFF || (h[1] & 0xE0) != 0xE0) return false;
    const unsigned version = (h[1] >> 3) & 3, layer = (h[1] >> 1) & 3;
    const unsigned bitrate = h[2] >> 4, rate = (h[2] >> 2) & 3;
    return version != 1 && layer != 0 && bitrate != 15 && rate != 3;
}

}  // namespace

Result<std::uint64_t> skip_stacked_id3v2(const ByteSource& file, std::uint64_t at) {
    for (int guard = 0; guard < 16; ++guard) {
        Bytes head = TW_TRY(file.read_at(at, id3v2::kHeaderSize));
        if (head.size() < id3v2::kHeaderSize || !id3v2::looks_like_header(head)) break;
        auto header = id3v2::parse_header(head);
        if (!header) break;
        at += header->total_length();
    }
    return at;
}

Result<MpegFile> read_mpeg_file(const ByteSource& file) {
    MpegFile out;
    std::uint64_t audio_start = 0;
    if (auto leading = TW_TRY(read_leading_id3v2(file))) {
        audio_start = leading->end;
        out.id3v2 = std::move(leading->tag);
    }
    audio_start = TW_TRY(skip_stacked_id3v2(file, audio_start));
    out.end_tags = TW_TRY(read_end_tags(file, audio_start));

    constexpr std::size_t kJunkLimit = 1024;
    Bytes window = TW_TRY(file.read_at(audio_start, kJunkLimit + 4));
    for (std::size_t i = 0; i < window.size() && i <= kJunkLimit; ++i)
        if (is_frame_header(ByteView(window).subspan(i))) return out;
    return fail(container_error(kMpegRow, kMpegNoFrames));
}

}  // namespace tw
