#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/bytes.h"
#include "core/result.h"

namespace tw {

// One field of a RIFF INFO list: a four-character identifier ("INAM",
// "IGNR", ...) and its stored value, a text closed by a zero byte. The value
// is kept exactly as stored, so a field written back unchanged keeps its bytes.
struct RiffInfoField {
    std::string id{};
    Bytes value{};

    bool operator==(const RiffInfoField&) const = default;
};

// The fields of a "LIST" chunk of type "INFO", in stored order.
struct RiffInfo {
    std::vector<RiffInfoField> fields{};

    bool operator==(const RiffInfo&) const = default;
};

// The list type that marks a "LIST" chunk as an INFO list.
inline constexpr std::string_view kInfoListType = "INFO";

// Four printable ASCII characters: a chunk identifier that can be written.
bool is_valid_chunk_id(std::string_view id);

// `body` is the LIST chunk's content after its type. Read leniently: a field
// whose identifier is not printable or whose size runs past the list ends
// the list; the fields before it are kept. A pad byte missing after a last
// field of odd size is tolerated.
RiffInfo parse_riff_info(ByteView body);

// The whole "LIST" chunk: identifier, little-endian size, "INFO", then each
// field with a pad byte after an odd-sized value. The chunk's own pad byte is
// not included. Fails when the list is larger than a chunk size can count.
Result<Bytes> render_riff_info_chunk(const RiffInfo& info);

// A value as text: the bytes before the first zero byte, taken as UTF-8 when
// they are valid UTF-8 and as Latin-1 otherwise.
std::string riff_info_text(ByteView value);

// The stored form of a text: its UTF-8 bytes and a closing zero byte.
Bytes riff_info_value(std::string_view text);

}  // namespace tw
