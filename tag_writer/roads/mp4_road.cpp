#include "roads/mp4_road.h"

#include "core/byte_source.h"
#include "roads/mpeg_road.h"

namespace tw {

// The item list is not built yet: open the track as the finished road will,
// so opening errors read the same, then fail plainly.
static Result<void> unavailable(const std::string& path) {
    auto opened = FileSource::open(path, FileSource::Mode::read_write);
    if (!opened) return fail(unable_to_open(path, opened.error()));
    return fail("Mp4: Reading this container is not supported yet");
}

Result<void> mp4_road_bpm(const std::string& path, std::optional<std::uint32_t>) { return unavailable(path); }
Result<void> mp4_road_rating(const std::string& path, bool, std::uint8_t) { return unavailable(path); }
Result<void> mp4_road_genre(const std::string& path, const std::optional<std::string>&) { return unavailable(path); }
Result<void> mp4_road_tags(const std::string& path, const std::optional<std::string>&) { return unavailable(path); }

}  // namespace tw
