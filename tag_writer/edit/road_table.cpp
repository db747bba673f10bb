#include "edit/road_table.h"

#include <array>

#include "core/paths.h"
#include "core/text.h"

namespace tw {

namespace {

using R = Road;
using C = Container;

constexpr std::array kRoadTable = {
    RoadRow{"mp3", R::mpeg_id3v2, C::mpeg},        RoadRow{"mp1", R::generic, C::mpeg},
    RoadRow{"mp2", R::generic, C::mpeg},           RoadRow{"m4a", R::mp4_items, C::mp4},
    RoadRow{"mp4", R::mp4_items, C::mp4},          RoadRow{"aac", R::mp4_items, C::aac},
    RoadRow{"alac", R::mp4_items, std::nullopt},   RoadRow{"m4b", R::generic, C::mp4},
    RoadRow{"m4p", R::generic, C::mp4},            RoadRow{"m4r", R::generic, C::mp4},
    RoadRow{"m4v", R::generic, C::mp4},            RoadRow{"3gp", R::generic, C::mp4},
    RoadRow{"flac", R::vorbis_comments, C::flac},  RoadRow{"ogg", R::vorbis_comments, C::vorbis},
    RoadRow{"opus", R::vorbis_comments, C::opus},  RoadRow{"spx", R::generic, C::speex},
    RoadRow{"wav", R::generic, C::wav},            RoadRow{"wave", R::generic, C::wav},
    RoadRow{"aif", R::generic, C::aiff},           RoadRow{"aiff", R::generic, C::aiff},
    RoadRow{"aifc", R::generic, C::aiff},          RoadRow{"afc", R::generic, C::aiff},
    RoadRow{"ape", R::generic, C::ape},            RoadRow{"mpc", R::generic, C::musepack},
    RoadRow{"mp+", R::generic, C::musepack},       RoadRow{"mpp", R::generic, C::musepack},
    RoadRow{"wv", R::generic, C::wavpack},
};

// The MPEG and MP4 roads refuse a track they may not write before reading
// it; the comment and generic roads read it first, so that a track this run
// may not write is still read (and refused for its content first).
constexpr RoadOpening kWriteFirstOpening{FileSource::Mode::read_write, true};
constexpr RoadOpening kReadFirstOpening{FileSource::Mode::read_only, false};

}  // namespace

std::span<const RoadRow> road_table() { return kRoadTable; }

RoadRow road_row_for_path(std::string_view path) {
    if (auto extension = path_extension(path))
        for (const RoadRow& row : kRoadTable)
            if (equals_ignoring_ascii_case(row.extension, *extension)) return row;
    return RoadRow{"", Road::generic, std::nullopt};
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
