// Extensions of track paths, and which of them are the MP4 family.
#include <gtest/gtest.h>

#include "paths.h"

namespace tw {
namespace {

TEST(Paths, ExtensionsAndTheMp4Family) {
    EXPECT_TRUE(is_mp4_family_path("Song.M4A"));
    EXPECT_TRUE(is_mp4_family_path("/a/song.MP4"));
    EXPECT_TRUE(is_mp4_family_path("x.Aac"));
    EXPECT_TRUE(is_mp4_family_path("x.ALAC"));
    for (const char* p : {"x.m4b", "x.m4r", "x.3gp", ".m4a", "/dir/.m4a", "m4a", "x.m4a.mp3", "/a.m4a/x"})
        EXPECT_FALSE(is_mp4_family_path(p)) << p;
    EXPECT_EQ(path_extension("/dir.x/file"), std::nullopt);
    EXPECT_EQ(path_extension(".mp3"), std::nullopt);
    EXPECT_EQ(path_extension("a.tar.MP3"), std::optional<std::string_view>("MP3"));
    EXPECT_TRUE(extension_is("Track.MP3", "mp3"));
}

}  // namespace
}  // namespace tw
