#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/bytes.h"
#include "core/result.h"

namespace tw {

// The text chunks of an AIFF file: NAME, AUTH, "(c) ", ANNO and COMT. Each is
// kept with its content exactly as stored; NAME, AUTH, "(c) " and ANNO hold a
// plain text, COMT a list of timed comments that is only carried.
struct AiffTextChunk {
    std::string id{};
    Bytes content{};

    bool operator==(const AiffTextChunk&) const = default;
};

struct AiffText {
    std::vector<AiffTextChunk> chunks{};  // in file order

    bool operator==(const AiffText&) const = default;
};

bool is_aiff_text_chunk(std::string_view id);

// The text of a NAME, AUTH, "(c) " or ANNO chunk: the bytes before the first
// zero byte (some writers close the text with one to reach an even size),
// taken as UTF-8 when they are valid UTF-8 and as Latin-1 otherwise.
std::string aiff_chunk_text(ByteView content);

// The stored form of a text: its UTF-8 bytes, without a terminator.
Bytes aiff_chunk_content(std::string_view text);

// A whole chunk: identifier, big-endian size, content, and a zero pad byte
// after content of odd size. Fails when the content is larger than a chunk
// size can count.
Result<Bytes> render_aiff_chunk(const AiffTextChunk& chunk);

}  // namespace tw
