#include "containers/ape_family/musepack_early.h"

#include <algorithm>

#include "core/messages.h"

namespace tw {

namespace {

constexpr unsigned kFrameLengthBits = 20;

// The stream's words from one offset on, read a window at a time so that a
// walk over thousands of frames costs a few reads.
class WordWindow {
public:
    WordWindow(const ByteSource& file, std::uint64_t start, std::uint64_t limit)
        : file_(file), start_(start), words_((limit - start) / 4) {}

    std::uint64_t words() const { return words_; }

    // Word `index` of the stream; the caller keeps `index` below words().
    Result<std::uint32_t> word(std::uint64_t index) {
        const std::uint64_t at = start_ + index * 4;
        if (at < window_at_ || at + 4 > window_at_ + window_.size()) {
            const std::uint64_t left = (words_ - index) * 4;
            window_ = TW_TRY(file_.read_at(at, static_cast<std::size_t>(std::min<std::uint64_t>(left, kWindow))));
            window_at_ = at;
            if (window_.size() < 4) return fail(kInvalidSize);
        }
        return load_le32(ByteView(window_).subspan(static_cast<std::size_t>(at - window_at_)));
    }

private:
    static constexpr std::uint64_t kWindow = 64 * 1024;
    const ByteSource& file_;
    std::uint64_t start_;
    std::uint64_t words_;
    Bytes window_;
    std::uint64_t window_at_ = 0;
};

}  // namespace

std::optional<EarlyMusepackHeader> parse_early_musepack_header(ByteView first_bytes) {
    if (first_bytes.size() < kEarlyMusepackHeaderBytes) return std::nullopt;
    const std::uint32_t word = load_le32(first_bytes);
    const std::uint32_t second = load_le32(first_bytes.subspan(4));
    EarlyMusepackHeader h;
    h.version = (word >> 11) & 0x3FF;
    h.highest_band = (word >> 6) & 0x1F;
    h.mid_side = ((word >> 21) & 1) != 0;
    const bool variable_rate = (word >> 23) == 0;
    const bool intensity_stereo = ((word >> 22) & 1) != 0;
    const unsigned block_size = word & 0x3F;
    if (h.version < 4 || h.version > 6 || !variable_rate || intensity_stereo || block_size != 1) return std::nullopt;
    const std::uint32_t stated = h.version == 4 ? second >> 16 : second;
    h.playable_frames = h.version < 6 && stated > 0 ? stated - 1 : stated;
    h.first_frame_bit = h.version == 4 ? 48 : 64;
    return h;
}

Result<EarlyMusepackFrames> follow_early_musepack_frames(const ByteSource& file, std::uint64_t start,
                                                         const EarlyMusepackHeader& header, std::uint64_t limit) {
    using Outcome = EarlyMusepackFrames::Outcome;
    if (limit < start) return EarlyMusepackFrames{Outcome::past_limit};
    WordWindow stream(file, start, limit);
    const std::uint64_t bits = stream.words() * 32;
    // Every band up to the highest has its resolution coded in at least one bit.
    const std::uint64_t shortest_body = header.highest_band + 1;
    std::uint64_t at = header.first_frame_bit;
    for (std::uint32_t frame = 0; frame < header.playable_frames; ++frame) {
        if (at + kFrameLengthBits > bits) return EarlyMusepackFrames{Outcome::past_limit};
        // The 20 bits may straddle two words: take both as one 64-bit number.
        const std::uint64_t first = at / 32;
        std::uint64_t pair = std::uint64_t{TW_TRY(stream.word(first))} << 32;
        if (first + 1 < stream.words()) pair |= TW_TRY(stream.word(first + 1));
        const std::uint64_t body = (pair >> (64 - at % 32 - kFrameLengthBits)) & 0xFFFFF;
        if (body < shortest_body) return EarlyMusepackFrames{Outcome::frame_short};
        at += kFrameLengthBits + body;
        if (at > bits) return EarlyMusepackFrames{Outcome::past_limit};
    }
    return EarlyMusepackFrames{Outcome::fit, start + (at + 31) / 32 * 4};
}

Result<bool> is_early_musepack(const ByteSource& file, std::uint64_t start) {
    Bytes first = TW_TRY(file.read_at(start, kEarlyMusepackHeaderBytes));
    auto header = parse_early_musepack_header(first);
    if (!header || header->playable_frames == 0) return false;
    const EarlyMusepackFrames frames = TW_TRY(follow_early_musepack_frames(file, start, *header, file.size()));
    return frames.outcome == EarlyMusepackFrames::Outcome::fit;
}

}  // namespace tw
