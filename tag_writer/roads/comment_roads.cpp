#include "roads/comment_roads.h"

#include "core/byte_source.h"

namespace tw {

// Vorbis comments are not built yet: open the track as the finished roads
// will (read-only, bare errors), then fail plainly.
static Result<void> unavailable(const std::string& path, CommentRoad road) {
    TW_TRY(FileSource::open(path, FileSource::Mode::read_only));
    const char* name = road == CommentRoad::flac ? "Flac" : road == CommentRoad::opus ? "Opus" : "Vorbis";
    return fail(std::string(name) + ": Reading this container is not supported yet");
}

Result<void> comment_road_rating(const std::string& path, CommentRoad road, bool, std::uint8_t) {
    return unavailable(path, road);
}
Result<void> comment_road_tags(const std::string& path, CommentRoad road, const std::optional<std::string>&) {
    return unavailable(path, road);
}

}  // namespace tw
