// The names in a folder that hold a given part.
#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "disk/folder_listing.h"

namespace tw {
namespace {

TEST(FolderListing, TheNamesHoldingThePartAndNoOthers) {
    const auto dir = std::filesystem::temp_directory_path() / ("corvid-listing-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    for (const char* name : {"a.mp3", ".a.mp3.corvid-x1Y2z3", ".corvid-journal-1-2", "b.corvid-.flac", "c.flac"}) {
        std::ofstream(dir / name) << "x";
    }
    auto names = folder_names_holding(dir.string(), ".corvid-");
    ASSERT_TRUE(names);
    std::sort(names->begin(), names->end());
    EXPECT_EQ(*names, (std::vector<std::string>{".a.mp3.corvid-x1Y2z3", ".corvid-journal-1-2", "b.corvid-.flac"}));
    std::filesystem::remove_all(dir);
    auto gone = folder_names_holding(dir.string(), ".corvid-");
    ASSERT_FALSE(gone);
    EXPECT_EQ(gone.error().os_errno, ENOENT);
}

}  // namespace
}  // namespace tw
