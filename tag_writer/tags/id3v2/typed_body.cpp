#include "tags/id3v2/typed_body.h"

#include <algorithm>

#include "core/byte_reader.h"
#include "core/text.h"
#include "tags/id3v2/text_encoding.h"

namespace tw::id3v2 {

namespace {

std::string without_closing_terminators(std::string text) {
    while (!text.empty() && text.back() == '\0') text.pop_back();
    return text;
}

// Owner, a zero byte, the rating byte, then the counter to the end.
std::optional<FrameContent> popularimeter_content(ByteView body) {
    const auto terminator = std::find(body.begin(), body.end(), std::uint8_t{0});
    if (terminator == body.end() || terminator + 1 == body.end()) return std::nullopt;
    const auto owner_size = static_cast<std::size_t>(terminator - body.begin());
    return PopularimeterContent{latin1_to_utf8(body.first(owner_size)), body[owner_size + 1],
                                Bytes(terminator + 2, body.end())};
}

}  // namespace

// The kinds typed here are those the writer renders from typed contents and
// that the generic view or an edit reads or changes: text and user-text
// values, user URLs, the rating in POPM. The others (COMM, USLT, W*** URLs,
// pictures and the rest) are only ever carried through as read, so they stay
// raw.
std::optional<FrameContent> typed_content(std::string_view id, ByteView body) {
    if (id == "POPM") return popularimeter_content(body);
    const bool user_text = id == "TXXX", user_url = id == "WXXX";
    if (!user_text && !user_url && !id.starts_with('T')) return std::nullopt;
    ByteReader reader(body);
    auto encoding_byte = reader.u8();
    if (!encoding_byte) return std::nullopt;
    auto encoding = text_encoding_from_byte(*encoding_byte);
    if (!encoding) return std::nullopt;
    if (user_url) {
        std::string description = read_terminated_text(reader, *encoding);
        std::string url = without_closing_terminators(read_text_to_end(reader, TextEncoding::latin1));
        return UserUrlContent{*encoding, std::move(description), std::move(url)};
    }
    if (user_text) {
        std::string description = read_terminated_text(reader, *encoding);
        std::string text = without_closing_terminators(read_text_values(reader, *encoding));
        return UserTextContent{*encoding, std::move(description), std::move(text)};
    }
    return TextContent{*encoding, without_closing_terminators(read_text_values(reader, *encoding))};
}

void read_typed_body(Frame& frame) {
    const auto* raw = std::get_if<RawContent>(&frame.content);
    if (!raw || !body_is_plain(frame.flags)) return;
    auto content = typed_content(frame.id, raw->body);
    if (!content) return;
    Bytes body = std::move(std::get<RawContent>(frame.content).body);
    frame.content = std::move(*content);
    frame.body_as_read = std::move(body);
}

}  // namespace tw::id3v2
