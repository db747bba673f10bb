#include "tags/aiff_text.h"

#include <algorithm>
#include <array>
#include <limits>

#include "core/byte_reader.h"
#include "core/byte_writer.h"
#include "core/messages.h"
#include "core/text.h"
#include "tags/riff_info.h"

namespace tw {

bool is_aiff_text_chunk(std::string_view id) {
    static constexpr std::array<std::string_view, 5> kIds = {"NAME", "AUTH", "(c) ", "ANNO", "COMT"};
    return std::find(kIds.begin(), kIds.end(), id) != kIds.end();
}

std::string aiff_chunk_text(ByteView content) {
    auto zero = std::find(content.begin(), content.end(), std::uint8_t{0});
    ByteView text = content.first(static_cast<std::size_t>(zero - content.begin()));
    std::string raw = to_string(text);
    return is_valid_utf8(raw) ? raw : latin1_to_utf8(text);
}

Bytes aiff_chunk_content(std::string_view text) { return to_bytes(text); }

Result<Bytes> render_aiff_chunk(const AiffTextChunk& chunk) {
    if (!is_valid_chunk_id(chunk.id)) return fail(invalid_aiff_chunk_id(chunk.id));
    // The size and, after it, the pad byte must fit the FORM chunk's own count.
    if (chunk.content.size() > std::numeric_limits<std::uint32_t>::max() - 16) return fail(kTooMuchData);
    Bytes out = to_bytes(chunk.id);
    put_be32(out, static_cast<std::uint32_t>(chunk.content.size()));
    append(out, chunk.content);
    if (chunk.content.size() % 2 != 0) out.push_back(0);
    return out;
}

}  // namespace tw
