// The container registry: the rows a new container adds must hang together,
// since the road table, the content check and the saves all come from them.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "containers/registry.h"
#include "core/text.h"
#include "edit/road_table.h"

namespace tw {
namespace {

TEST(Registry, EachContainerHasOneRowAndEachExtensionOneContainer) {
    std::set<Container> ids;
    std::set<std::string> names;
    std::set<std::string> extensions;
    for (const ContainerRow* row : container_rows()) {
        EXPECT_TRUE(ids.insert(row->id).second) << row->name << " has two rows";
        EXPECT_TRUE(names.insert(ascii_lowercase(row->name)).second) << row->name;
        EXPECT_EQ(&container_row(row->id), row) << row->name;
        for (const Extension& extension : row->extensions) {
            EXPECT_EQ(ascii_lowercase(extension.name), extension.name) << row->name;
            EXPECT_TRUE(extensions.insert(std::string(extension.name)).second) << extension.name << " is listed twice";
        }
    }
    EXPECT_EQ(road_table().size(), extensions.size());
}

// What the roads and the saves call on a row must be there.
TEST(Registry, EachRowHasWhatItsFormatsAndRoadsNeed) {
    for (const ContainerRow* row : container_rows()) {
        SCOPED_TRACE(std::string(row->name));
        EXPECT_TRUE(row->accepts(row->primary_format));
        if (row->seldom_read_format) {
            EXPECT_TRUE(row->accepts(*row->seldom_read_format));
        }
        EXPECT_TRUE(row->read && row->write);
        EXPECT_TRUE(row->signature.at_start || row->signature.frame_sync);
        EXPECT_EQ(row->accepts(TagFormat::id3v2), row->write_id3v2 != nullptr);
        EXPECT_EQ(row->read_comments != nullptr, row->write_comments != nullptr);
        if (row->signature.after_id3v2) {
            EXPECT_TRUE(row->signature.at_start);
        }
        for (const Extension& extension : row->extensions) {
            if (extension.preferred_road == Road::vorbis_comments) {
                EXPECT_TRUE(row->read_comments) << extension.name;
            }
            if (extension.generic_read == GenericRead::as_other) {
                EXPECT_NE(extension.other, row->id) << extension.name;
            }
        }
    }
}

}  // namespace
}  // namespace tw
