#include "tags/id3v2/popularimeter.h"

#include <algorithm>

#include "core/text.h"

namespace tw::id3v2 {

namespace {

// The owner's terminator, the rating byte after it, and the counter after
// that, within a raw body. A group byte comes first when the frame is grouped.
struct RawLayout {
    std::size_t owner_start = 0;
    std::size_t rating_at = 0;
};

std::optional<RawLayout> raw_layout(const Frame& frame, const Bytes& body) {
    if (frame.flags & (frame_flag::compression | frame_flag::encryption)) return std::nullopt;
    RawLayout layout;
    layout.owner_start = (frame.flags & frame_flag::grouping) ? 1 : 0;
    if (body.size() < layout.owner_start) return std::nullopt;
    auto begin = body.begin() + static_cast<std::ptrdiff_t>(layout.owner_start);
    auto terminator = std::find(begin, body.end(), std::uint8_t{0});
    if (terminator == body.end()) return std::nullopt;
    layout.rating_at = static_cast<std::size_t>(terminator - body.begin()) + 1;
    if (layout.rating_at >= body.size()) return std::nullopt;
    return layout;
}

}  // namespace

std::optional<PopularimeterView> read_popularimeter(const Frame& frame) {
    if (frame.id != "POPM") return std::nullopt;
    if (const auto* built = std::get_if<PopularimeterContent>(&frame.content))
        return PopularimeterView{built->owner, built->counter != 0, built->rating};
    const auto* raw = std::get_if<RawContent>(&frame.content);
    if (!raw) return std::nullopt;
    auto layout = raw_layout(frame, raw->body);
    if (!layout) return std::nullopt;
    ByteView body(raw->body);
    ByteView owner = body.subspan(layout->owner_start, layout->rating_at - 1 - layout->owner_start);
    ByteView counter = body.subspan(layout->rating_at + 1);
    bool counts = std::any_of(counter.begin(), counter.end(), [](std::uint8_t b) { return b != 0; });
    return PopularimeterView{latin1_to_utf8(owner), counts, body[layout->rating_at]};
}

bool set_popularimeter_rating(Frame& frame, std::uint8_t rating) {
    if (frame.id != "POPM") return false;
    if (auto* built = std::get_if<PopularimeterContent>(&frame.content)) {
        built->rating = rating;
        return true;
    }
    auto* raw = std::get_if<RawContent>(&frame.content);
    if (!raw) return false;
    auto layout = raw_layout(frame, raw->body);
    if (!layout) return false;
    raw->body[layout->rating_at] = rating;
    return true;
}

}  // namespace tw::id3v2
