// A whole command edit on a file in memory, planned as a run plans it: the
// first byte picks the container and whether its extension's own road (MPEG,
// MP4, comment block) or the generic road reads it, the second byte the
// command and its value; the image is then read back whole. Every failure
// must be an error value.
#include <cstdint>

#include "commands/commands.h"
#include "containers/registry.h"
#include "containers/tag_save.h"
#include "disk/file_image.h"
#include "edit/plan_edit.h"

namespace {

// The container's row of the road table, one of its own road when asked and
// there is one, else a generic row for it.
tw::RoadRow row_for(const tw::ContainerRow* container, bool own_road) {
    for (const tw::RoadRow& row : tw::road_table())
        if (row.container == container && (row.preferred_road != tw::Road::generic) == own_road) return row;
    return tw::RoadRow{"", tw::Road::generic, container};
}

tw::EditRequest request_for(std::uint8_t edit) {
    const bool clear = edit & 4;
    const bool other = edit & 8;
    switch (edit % 4) {
        case 0: return tw::bpm_edit(clear ? std::nullopt : std::optional<std::uint32_t>(other ? 40000 : 120));
        case 1: return tw::rating_edit(static_cast<std::uint8_t>((edit >> 2) % 6));
        case 2: return tw::genre_edit(clear ? std::nullopt : std::optional<std::string>(other ? "Rock" : "Deep House"));
        default: return tw::tags_edit(clear ? std::nullopt : std::optional<std::string>("a; b"));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    // Every container of the registry, in its order.
    const auto rows = tw::container_rows();
    const tw::ContainerRow* container = rows[data[0] % rows.size()];
    const bool own_road = (data[0] / rows.size()) % 2 == 1;
    tw::MemorySource source(tw::Bytes(data + 2, data + size));
    auto image = tw::plan_edit(source, row_for(container, own_road), request_for(data[1]));
    if (!image) return 0;
    (void)image->read_at(0, static_cast<std::size_t>(image->size()));
    return 0;
}
