#pragma once

#include <cstdint>
#include <optional>

#include "core/byte_source.h"
#include "core/bytes.h"
#include "core/result.h"

namespace tw {

// Musepack stream versions 4 to 6 carry no signature. The stream is a run of
// 32-bit little-endian words, each read from its top bit down; it starts with
// a header word
//   bits 23-31 bit rate (0: variable, the only kind decoders play)
//   bit 22     intensity stereo (decoders play only 0)
//   bit 21     mid/side stereo
//   bits 11-20 stream version
//   bits 6-10  highest band coded
//   bits 0-5   block size (decoders play only 1)
// and the frame count: the top 16 bits of the second word in version 4, the
// whole second word from version 5. Frames follow at bit 48 (version 4) or 64,
// each a 20-bit count of the bits of its body and then the body. Versions 4
// and 5 count one frame more than decoders play (the last one was written
// broken).
struct EarlyMusepackHeader {
    unsigned version = 0;
    unsigned highest_band = 0;
    bool mid_side = false;
    std::uint32_t playable_frames = 0;
    unsigned first_frame_bit = 0;
};

inline constexpr std::size_t kEarlyMusepackHeaderBytes = 8;

// The header of a stream that decoders play, from the stream's first 8 bytes;
// nothing when the bytes are not one.
std::optional<EarlyMusepackHeader> parse_early_musepack_header(ByteView first_bytes);

// Where following the playable frames from `start` leads.
struct EarlyMusepackFrames {
    enum class Outcome {
        fit,          // every frame lies before the limit
        frame_short,  // a frame's body is too short for the bands it codes
        past_limit,   // a frame runs past the limit
    };
    Outcome outcome = Outcome::fit;
    std::uint64_t end = 0;  // when they fit: the offset after the word holding the last bit
};

// Follows the playable frames from `start`: each frame's body must be long
// enough for the resolutions of its bands, and the words holding it must lie
// before `limit` (the end of the file, or where its end tags start).
Result<EarlyMusepackFrames> follow_early_musepack_frames(const ByteSource& file, std::uint64_t start,
                                                         const EarlyMusepackHeader& header, std::uint64_t limit);

// Whether a stream of version 4 to 6 starts at `start`: a header word that
// decoders play, at least one playable frame, and frames that lie in the file.
// Without a signature, this is what tells such a stream from other bytes.
Result<bool> is_early_musepack(const ByteSource& file, std::uint64_t start);

}  // namespace tw
