#include "tags/id3v2/typed_body.h"

#include "core/byte_reader.h"
#include "tags/id3v2/text_encoding.h"

namespace tw::id3v2 {

namespace {

std::string without_closing_terminators(std::string text) {
    while (!text.empty() && text.back() == '\0') text.pop_back();
    return text;
}

std::optional<FrameContent> typed_content(const std::string& id, ByteView body) {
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

}  // namespace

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
