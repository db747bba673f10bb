#pragma once

#include <span>
#include <string_view>

#include "containers/container_row.h"
#include "disk/file_source.h"

namespace tw {

// One extension: the road of the commands that have a rule for it, and the
// container its generic road reads (none: the generic road refuses the file).
// The road a run takes is road_of(row, request): the preferred one only where
// the command has a rule for it.
struct RoadRow {
    std::string_view extension;
    Road preferred_road = Road::generic;
    const ContainerRow* container = nullptr;
};

// Every extension this program knows, compared without regard to ASCII case:
// the extensions of the registry's rows, in its order.
std::span<const RoadRow> road_table();

// The row of the path's extension; a path of another extension, or of none,
// gets the generic road without a container (the read fails with kNoFormat
// once the track is open).
RoadRow road_row_for_path(std::string_view path);

// How a road opens the track. Every road reads it through one read-only
// handle, locked (the lock holds until the save is done), and saves through a
// second handle, opened for reading and writing after the edit is planned
// (its failure is bare). `mode` read_write: the road first makes sure the
// track can be opened for writing, before it reads. `names_open_failure`: the
// failure to open reads "Unable to open PATH for writing: ..." rather than
// the bare system error.
struct RoadOpening {
    FileSource::Mode mode;
    bool names_open_failure;
};

const RoadOpening& road_opening(Road road);

}  // namespace tw
