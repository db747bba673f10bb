#include "tags/id3v2/frame.h"

#include <algorithm>

#include "core/byte_writer.h"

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

bool body_is_plain(std::uint16_t flags) {
    constexpr std::uint16_t kLayout =
        frame_flag::grouping | frame_flag::compression | frame_flag::encryption | frame_flag::data_length_indicator;
    return (flags & kLayout) == 0;
}

std::optional<std::string> user_frame_description(const Frame& frame) {
    if (const auto* text = std::get_if<UserTextContent>(&frame.content)) return text->description;
    if (const auto* url = std::get_if<UserUrlContent>(&frame.content)) return url->description;
    return std::nullopt;
}

std::optional<std::string> user_frame_value(const Frame& frame) {
    if (const auto* text = std::get_if<UserTextContent>(&frame.content)) return text->text;
    return std::nullopt;
}

std::optional<std::string> first_text_value(const Frame& frame) {
    const auto* text = std::get_if<TextContent>(&frame.content);
    if (!text) return std::nullopt;
    return text->text.substr(0, text->text.find('\0'));
}

Frame make_user_text_frame(std::string description, std::string text) {
    return Frame{"TXXX", 0, UserTextContent{TextEncoding::utf8, std::move(description), std::move(text)}};
}

bool PopularimeterContent::counts_plays() const {
    return std::any_of(counter.begin(), counter.end(), [](std::uint8_t b) { return b != 0; });
}

Frame make_popularimeter_frame(std::string owner, std::uint8_t rating, std::uint64_t counter) {
    // At least four bytes, more only when the count needs them.
    unsigned width = 4;
    while (width < 8 && (counter >> (8 * width)) != 0) ++width;
    Bytes stored;
    put_be(stored, counter, width);
    return Frame{"POPM", 0, PopularimeterContent{std::move(owner), rating, std::move(stored)}};
}

}  // namespace tw::id3v2
