#include "tags/riff_info.h"

#include <algorithm>
#include <limits>

#include "core/byte_reader.h"
#include "core/byte_writer.h"
#include "core/messages.h"
#include "core/text.h"

namespace tw {

bool is_valid_chunk_id(std::string_view id) {
    return id.size() == 4 && std::all_of(id.begin(), id.end(), [](char c) { return c >= 0x20 && c <= 0x7E; });
}

RiffInfo parse_riff_info(ByteView body) {
    RiffInfo info;
    ByteReader reader(body);
    while (reader.remaining() >= 8) {
        std::string id = *reader.text(4);  // at least 8 bytes remain
        std::uint32_t size = *reader.le32();
        if (!is_valid_chunk_id(id) || size > reader.remaining()) break;
        ByteView value = *reader.bytes(size);
        info.fields.push_back(RiffInfoField{std::move(id), Bytes(value.begin(), value.end())});
        if (size % 2 != 0 && !reader.at_end()) (void)reader.skip(1);
    }
    return info;
}

Result<Bytes> render_riff_info_chunk(const RiffInfo& info) {
    Bytes body = to_bytes(kInfoListType);
    for (const RiffInfoField& field : info.fields) {
        if (!is_valid_chunk_id(field.id)) return fail(invalid_info_field_id(field.id));
        if (field.value.size() > std::numeric_limits<std::uint32_t>::max() - 1) return fail(kTooMuchData);
        append(body, field.id);
        put_le32(body, static_cast<std::uint32_t>(field.value.size()));
        append(body, field.value);
        if (field.value.size() % 2 != 0) body.push_back(0);
    }
    // The chunk's size and, after it, its pad byte must fit the file's own counts.
    if (body.size() > std::numeric_limits<std::uint32_t>::max() - 16) return fail(kTooMuchData);
    Bytes chunk = to_bytes("LIST");
    put_le32(chunk, static_cast<std::uint32_t>(body.size()));
    append(chunk, body);
    return chunk;
}

std::string riff_info_text(ByteView value) {
    auto zero = std::find(value.begin(), value.end(), std::uint8_t{0});
    ByteView text = value.first(static_cast<std::size_t>(zero - value.begin()));
    std::string raw = to_string(text);
    return is_valid_utf8(raw) ? raw : latin1_to_utf8(text);
}

Bytes riff_info_value(std::string_view text) {
    Bytes out = to_bytes(text);
    out.push_back(0);
    return out;
}

}  // namespace tw
