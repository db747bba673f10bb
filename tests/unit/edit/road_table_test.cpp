// Extensions of track paths, and the road each one picks.
#include <gtest/gtest.h>

#include "containers/mp4/mp4_row.h"
#include "containers/mpeg/mpeg_row.h"
#include "core/paths.h"
#include "edit/road_table.h"

namespace tw {
namespace {

TEST(Paths, ExtensionsPickTheirRoadRow) {
    for (const char* p : {"Song.M4A", "/a/song.MP4", "x.Aac", "x.ALAC"})
        EXPECT_EQ(road_row_for_path(p).preferred_road, Road::mp4_items) << p;
    for (const char* p : {"x.m4b", "x.m4r", "x.3gp"}) {
        EXPECT_EQ(road_row_for_path(p).preferred_road, Road::generic) << p;
        EXPECT_EQ(road_row_for_path(p).container, &kMp4Row) << p;
    }
    for (const char* p : {".m4a", "/dir/.m4a", "m4a", "/a.m4a/x", "x.xyz"}) {
        EXPECT_EQ(road_row_for_path(p).preferred_road, Road::generic) << p;
        EXPECT_EQ(road_row_for_path(p).container, nullptr) << p;
    }
    EXPECT_EQ(road_row_for_path("x.m4a.mp3").preferred_road, Road::mpeg_id3v2);
    EXPECT_EQ(road_row_for_path("Track.MP3").container, &kMpegRow);
    EXPECT_EQ(path_extension("/dir.x/file"), std::nullopt);
    EXPECT_EQ(path_extension(".mp3"), std::nullopt);
    EXPECT_EQ(path_extension("a.tar.MP3"), std::optional<std::string_view>("MP3"));
}

}  // namespace
}  // namespace tw
