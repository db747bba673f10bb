#include "roads/unbuilt_roads.h"

#include "core/byte_source.h"
#include "roads/mpeg_road.h"

namespace tw {

Result<void> mp4_road_unavailable(const std::string& path) {
    auto opened = FileSource::open(path, FileSource::Mode::read_write);
    if (!opened) return fail(unable_to_open(path, opened.error()));
    return fail("Mp4: Reading this container is not supported yet");
}

Result<void> comment_road_unavailable(const std::string& path, const char* container_name) {
    TW_TRY(FileSource::open(path, FileSource::Mode::read_only));
    return fail(std::string(container_name) + ": Reading this container is not supported yet");
}

}  // namespace tw
