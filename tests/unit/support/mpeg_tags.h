// MPEG audio and the ID3v2 tags in front of it, as the MPEG tests build them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "support/bytes.h"
#include "tags/id3v2/typed_body.h"
#include "tags/id3v2/writer.h"

namespace tw::testing {

// One MPEG-1 layer III frame header followed by silence.
inline Bytes mpeg_audio() { return Bytes{0xFF, 0xFB, 0x90, 0x64} + Bytes(200, 0); }

inline Bytes id3v2_tag(std::vector<id3v2::Frame> frames) {
    id3v2::Tag t;
    t.frames = std::move(frames);
    return *id3v2::render_tag(t, 16);
}

// A frame of this body as the reader gives it (typed where it has a kind).
inline id3v2::Frame as_read(std::string id, std::string_view body) {
    id3v2::Frame frame{std::move(id), 0, id3v2::RawContent{B(body)}};
    id3v2::read_typed_body(frame);
    return frame;
}

// A text frame's body in UTF-8.
inline std::string text_body(std::string_view s) { return std::string("\x03", 1) + std::string(s); }

}  // namespace tw::testing
