#include "tags/id3v2/frame.h"

#include "core/byte_reader.h"
#include "tags/id3v2/text_encoding.h"

namespace tw::id3v2 {

bool is_valid_frame_id(std::string_view id) {
    if (id.size() != 4) return false;
    for (char c : id)
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
    return true;
}

std::string_view content_kind_name(const FrameContent& content) {
    struct Visitor {
        std::string_view operator()(const RawContent&) const { return "Binary"; }
        std::string_view operator()(const TextContent&) const { return "Text"; }
        std::string_view operator()(const UserTextContent&) const { return "UserText"; }
        std::string_view operator()(const UrlContent&) const { return "Url"; }
        std::string_view operator()(const UserUrlContent&) const { return "UserUrl"; }
        std::string_view operator()(const PopularimeterContent&) const { return "Popularimeter"; }
    };
    return std::visit(Visitor{}, content);
}

std::optional<std::string> user_frame_description(const Frame& frame) {
    if (const auto* text = std::get_if<UserTextContent>(&frame.content)) return text->description;
    if (const auto* url = std::get_if<UserUrlContent>(&frame.content)) return url->description;
    if (frame.id != "TXXX" && frame.id != "WXXX") return std::nullopt;
    return first_raw_text(frame);
}

std::optional<std::string> user_frame_value(const Frame& frame) {
    if (const auto* text = std::get_if<UserTextContent>(&frame.content)) return text->text;
    const auto* raw = std::get_if<RawContent>(&frame.content);
    constexpr std::uint16_t kHidden = frame_flag::compression | frame_flag::encryption | frame_flag::grouping;
    if (frame.id != "TXXX" || !raw || (frame.flags & kHidden)) return std::nullopt;
    ByteReader reader(raw->body);
    auto encoding_byte = reader.u8();
    if (!encoding_byte) return std::nullopt;
    auto encoding = text_encoding_from_byte(*encoding_byte);
    if (!encoding) return std::nullopt;
    (void)read_terminated_text(reader, *encoding);  // the description
    std::string value = read_text_values(reader, *encoding);
    while (!value.empty() && value.back() == '\0') value.pop_back();  // a closing terminator is not a value
    return value;
}

std::optional<std::string> first_raw_text(const Frame& frame) {
    const auto* raw = std::get_if<RawContent>(&frame.content);
    // Bodies behind compression or encryption cannot be read here.
    if (!raw || (frame.flags & (frame_flag::compression | frame_flag::encryption | frame_flag::grouping)))
        return std::nullopt;
    ByteReader reader(raw->body);
    auto encoding_byte = reader.u8();
    if (!encoding_byte) return std::nullopt;
    auto encoding = text_encoding_from_byte(*encoding_byte);
    if (!encoding) return std::nullopt;
    return read_terminated_text(reader, *encoding);
}

Frame make_user_text_frame(std::string description, std::string text) {
    return Frame{"TXXX", 0, UserTextContent{TextEncoding::utf8, std::move(description), std::move(text)}};
}

Frame make_popularimeter_frame(std::string owner, std::uint8_t rating, std::uint64_t counter) {
    return Frame{"POPM", 0, PopularimeterContent{std::move(owner), rating, counter}};
}

}  // namespace tw::id3v2
