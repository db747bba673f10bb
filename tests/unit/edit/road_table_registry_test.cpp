// The container registry: the rows a new container adds must hang together,
// since the road table, the content check and the saves all come from them.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "containers/content_check.h"
#include "containers/registry.h"
#include "core/byte_source.h"
#include "core/text.h"
#include "edit/road_table.h"

namespace tw {
namespace {

TEST(Registry, EachContainerHasOneRowAndEachExtensionOneContainer) {
    std::set<const ContainerRow*> listed;
    std::set<std::string> names;
    std::set<std::string> extensions;
    for (const ContainerRow* row : container_rows()) {
        EXPECT_TRUE(listed.insert(row).second) << row->name << " is listed twice";
        EXPECT_TRUE(names.insert(ascii_lowercase(row->name)).second) << row->name;
        for (const Extension& extension : row->extensions) {
            EXPECT_EQ(ascii_lowercase(extension.name), extension.name) << row->name;
            EXPECT_TRUE(extensions.insert(std::string(extension.name)).second) << extension.name << " is listed twice";
        }
    }
    EXPECT_EQ(road_table().size(), extensions.size());
}

// The road table, in the order `--version --json` lists it: an integrator
// sees it, so moving a row of the registry (to try a signature earlier) must
// not reorder it unnoticed. Each extension, the container its generic road
// reads ("-": none) and its preferred road.
TEST(Registry, TheRoadTableListsTheExtensionsInTheirPrintedOrder) {
    auto road = [](Road r) {
        switch (r) {
            case Road::mpeg_id3v2: return "mpeg";
            case Road::mp4_items: return "mp4";
            case Road::vorbis_comments: return "comments";
            case Road::generic: return "generic";
        }
        return "";
    };
    std::string listed;
    for (const RoadRow& row : road_table()) {
        listed += std::string(row.extension) + ":" + (row.container ? ascii_lowercase(row.container->name) : "-") +
                  ":" + road(row.preferred_road) + " ";
    }
    EXPECT_EQ(listed,
              "mp3:mpeg:mpeg mp1:mpeg:generic mp2:mpeg:generic m4a:mp4:mp4 mp4:mp4:mp4 aac:aac:mp4 alac:-:mp4 "
              "m4b:mp4:generic m4p:mp4:generic m4r:mp4:generic m4v:mp4:generic 3gp:mp4:generic "
              "flac:flac:comments ogg:vorbis:comments opus:opus:comments spx:speex:generic wav:wav:generic "
              "wave:wav:generic aif:aiff:generic aiff:aiff:generic aifc:aiff:generic afc:aiff:generic "
              "ape:ape:generic mpc:mpc:generic mp+:mpc:generic mpp:mpc:generic wv:wavpack:generic ");
}

}  // namespace
}  // namespace tw
