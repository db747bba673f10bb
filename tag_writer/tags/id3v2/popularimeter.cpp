#include "tags/id3v2/popularimeter.h"

#include "tags/id3v2/typed_body.h"
#include "tags/id3v2/writer.h"

namespace tw::id3v2 {

namespace {

// The bytes before the frame data of a raw body: its group byte, when it has one.
std::size_t group_prefix(const Frame& frame) { return (frame.flags & frame_flag::grouping) ? 1 : 0; }

std::optional<PopularimeterContent> raw_popularimeter(const Frame& frame, const RawContent& raw) {
    if (frame.flags & (frame_flag::compression | frame_flag::encryption)) return std::nullopt;
    const std::size_t prefix = group_prefix(frame);
    if (raw.body.size() < prefix) return std::nullopt;
    auto content = typed_content("POPM", ByteView(raw.body).subspan(prefix));
    if (!content) return std::nullopt;
    return std::get<PopularimeterContent>(std::move(*content));
}

}  // namespace

std::optional<PopularimeterContent> popularimeter_of(const Frame& frame) {
    if (frame.id != "POPM") return std::nullopt;
    if (const auto* typed = std::get_if<PopularimeterContent>(&frame.content)) return *typed;
    if (const auto* raw = std::get_if<RawContent>(&frame.content)) return raw_popularimeter(frame, *raw);
    return std::nullopt;
}

bool set_popularimeter_rating(Frame& frame, std::uint8_t rating) {
    if (frame.id != "POPM") return false;
    if (auto* typed = std::get_if<PopularimeterContent>(&frame.content)) {
        typed->rating = rating;
        frame.body_as_read.reset();  // edited: rendered from the content
        return true;
    }
    auto* raw = std::get_if<RawContent>(&frame.content);
    if (!raw) return false;
    auto content = raw_popularimeter(frame, *raw);
    if (!content) return false;
    content->rating = rating;
    auto data = render_frame_body(Frame{"POPM", 0, std::move(*content)});
    if (!data) return false;
    raw->body.resize(group_prefix(frame));
    append(raw->body, *data);
    return true;
}

}  // namespace tw::id3v2
