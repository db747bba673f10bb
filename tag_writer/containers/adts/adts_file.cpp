#include "containers/adts/adts_file.h"

#include "containers/adts/adts_row.h"
#include "containers/end_tags/end_tags.h"
#include "containers/mpeg/mpeg_file.h"
#include "core/byte_reader.h"
#include "core/messages.h"
#include "tags/id3v1.h"
#include "tags/id3v2/header.h"

namespace tw {

namespace {

constexpr std::size_t kJunkLimit = 1024;
constexpr std::size_t kAdtsHeaderSize = 7;

// 12 sync bits and layer 00.
bool is_adts_sync(std::uint8_t b0, std::uint8_t b1) { return b0 == 0xFF && (b1 & 0xF6) == 0xF0; }

// The frame length a valid ADTS header gives, or none.
std::optional<std::uint32_t> adts_frame_length(ByteView h) {
    if (h.size() < kAdtsHeaderSize || !is_adts_sync(h[0], h[1])) return std::nullopt;
    const bool has_crc = (h[1] & 1) == 0;
    const unsigned sample_rate_index = (h[2] >> 2) & 0x0F;
    if (sample_rate_index > 12) return std::nullopt;  // 13 to 15 are reserved
    const std::uint32_t length =
        (std::uint32_t{h[3] & 3u} << 11) | (std::uint32_t{h[4]} << 3) | (std::uint32_t{h[5]} >> 5);
    if (length < kAdtsHeaderSize + (has_crc ? 2u : 0u)) return std::nullopt;
    return length;
}

}  // namespace

Result<AdtsFile> read_adts_file(const ByteSource& file) {
    AdtsFile out;
    std::uint64_t audio_start = 0;
    if (auto leading = TW_TRY(read_leading_id3v2(file))) {
        audio_start = leading->end;
        out.id3v2 = std::move(leading->tag);
    }
    audio_start = TW_TRY(skip_stacked_id3v2(file, audio_start));

    std::uint64_t audio_end = TW_TRY(id3v1_start(file));
    if (audio_end < audio_start) {
        audio_end = file.size();  // the "TAG" lies inside the leading tag
    } else if (audio_end != file.size()) {
        Bytes record = TW_TRY(file.read_exact(audio_end, kId3v1Size, kInvalidSize));
        TW_TRY(parse_id3v1(record));
        out.id3v1 = std::move(record);
    }

    Bytes window = TW_TRY(file.read_at(audio_start, kJunkLimit + kAdtsHeaderSize));
    for (std::size_t i = 0; i <= kJunkLimit && i + kAdtsHeaderSize <= window.size(); ++i) {
        auto length = adts_frame_length(ByteView(window).subspan(i));
        if (!length) continue;
        const std::uint64_t frame_end = audio_start + i + *length;
        if (frame_end > audio_end) continue;
        if (audio_end - frame_end >= 2) {
            Bytes next = TW_TRY(file.read_exact(frame_end, 2, kInvalidSize));
            if (!is_adts_sync(next[0], next[1])) continue;
        }
        return out;
    }
    return fail(container_error(kAdtsRow, kAacNoFrames));
}

}  // namespace tw
