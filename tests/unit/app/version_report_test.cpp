// --version --json: what the build writes, for an integrator.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "edit/road_table.h"
#include "usage.h"

namespace tw {
namespace {

TEST(VersionJson, NamesTheOwnerAndEachExtensionsRoads) {
    const auto line = help_or_version(std::vector<const char*>{"w", "--version", "--json"});
    ASSERT_TRUE(line);
    ASSERT_TRUE(line->ends_with("}\n"));
    EXPECT_EQ(line->find('\n'), line->size() - 1);
    const auto json = nlohmann::json::parse(*line);
    EXPECT_EQ(json["name"], "corvid-tag-writer");
    EXPECT_EQ("corvid-tag-writer " + json["version"].get<std::string>() + "\n", version_line());
    EXPECT_EQ(json["popm_owner"], CORVID_POPM_OWNER);
    EXPECT_EQ(json["commands"],
              nlohmann::json::parse(R"(["set-bpm","set-rating","set-genre","set-tags","get","batch"])"));

    ASSERT_EQ(json["extensions"].size(), road_table().size());
    auto row = [&](std::string_view extension) {
        for (const auto& e : json["extensions"])
            if (e["extension"] == extension) return e;
        return nlohmann::json();
    };
    // The roads each command takes: its own where it has a rule for the row's, else the generic road.
    EXPECT_EQ(row("mp3"), nlohmann::json::parse(R"({"extension":"mp3","container":"mpeg","roads":{
        "set-bpm":"generic","set-rating":"mpeg","set-genre":"generic","set-tags":"mpeg"}})"));
    EXPECT_EQ(row("flac")["roads"], nlohmann::json::parse(R"({"set-bpm":"generic",
        "set-rating":"vorbis_comments","set-genre":"generic","set-tags":"vorbis_comments"})"));
    EXPECT_EQ(row("aac")["container"], "mp4");  // the MP4 road reads an .aac file as MP4
    EXPECT_EQ(row("alac")["container"], "mp4");
    EXPECT_EQ(row("mpc")["container"], "mpc");
    EXPECT_EQ(row("m4b")["roads"]["set-rating"], "generic");
}

}  // namespace
}  // namespace tw
