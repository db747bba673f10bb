#include "edit/road_table.h"

#include <vector>

#include "containers/registry.h"
#include "core/paths.h"
#include "core/text.h"

namespace tw {

namespace {

RoadRow road_row_of(const ContainerRow& row, const Extension& extension) {
    switch (extension.generic_read) {
        case GenericRead::as_row: return RoadRow{extension.name, extension.preferred_road, &row};
        case GenericRead::as_other: return RoadRow{extension.name, extension.preferred_road, extension.other};
        case GenericRead::refused: break;
    }
    return RoadRow{extension.name, extension.preferred_road, nullptr};
}

std::vector<RoadRow> rows_of_registry() {
    std::vector<RoadRow> table;
    for (const ContainerRow* row : container_rows())
        for (const Extension& extension : row->extensions) table.push_back(road_row_of(*row, extension));
    return table;
}

const std::vector<RoadRow>& road_rows() {
    static const std::vector<RoadRow> rows = rows_of_registry();
    return rows;
}

// The MPEG and MP4 roads refuse a track they may not write before reading
// it; the comment and generic roads read it first, so that a track this run
// may not write is still read (and refused for its content first).
constexpr RoadOpening kWriteFirstOpening{FileSource::Mode::read_write, true};
constexpr RoadOpening kReadFirstOpening{FileSource::Mode::read_only, false};

}  // namespace

std::span<const RoadRow> road_table() { return road_rows(); }

RoadRow road_row_for_path(std::string_view path) {
    if (auto extension = path_extension(path))
        for (const RoadRow& row : road_rows())
            if (equals_ignoring_ascii_case(row.extension, *extension)) return row;
    return RoadRow{"", Road::generic, nullptr};
}

const RoadOpening& road_opening(Road road) {
    switch (road) {
        case Road::mpeg_id3v2: return kWriteFirstOpening;
        case Road::mp4_items: return kWriteFirstOpening;
        case Road::vorbis_comments:
        case Road::generic: return kReadFirstOpening;
    }
    return kReadFirstOpening;
}

}  // namespace tw
