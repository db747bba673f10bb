// The container registry: the rows a new container adds must hang together,
// since the road table, the content check and the saves all come from them.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "containers/content_check.h"
#include "containers/flac/flac_row.h"
#include "containers/mp4/mp4_row.h"
#include "containers/mpeg/mpeg_row.h"
#include "containers/registry.h"
#include "containers/riff/riff_rows.h"
#include "core/byte_source.h"
#include "core/text.h"

namespace tw {
namespace {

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
                const auto rows = container_rows();
                EXPECT_NE(extension.other, row) << extension.name;
                EXPECT_NE(std::find(rows.begin(), rows.end(), extension.other), rows.end()) << extension.name;
            }
        }
    }
}

// Where two signatures fit the same bytes, the content check keeps the order
// it always had: MP4's "ftyp" behind another format's signature loses to it,
// and wins over Musepack's.
TEST(Registry, ASignatureTriedLastLosesToOneAtTheStart) {
    const std::vector<std::pair<std::string, const ContainerRow*>> cases = {
        {std::string("RIFFftypWAVE", 12), &kWavRow},
        {std::string("FORMftypAIFF", 12), &kAiffRow},
        {std::string("fLaCftyp", 8), &kFlacRow},
        {std::string("\xFF\xFB\0\0ftyp", 8), &kMpegRow},
        {std::string("MP+\x07"
                     "ftyp",
                     8),
         &kMp4Row},
        {std::string("MPCKftyp", 8), &kMp4Row},
    };
    for (const auto& [start, want] : cases) {
        const Bytes bytes = to_bytes(start);
        auto got = detect_container(MemorySource(bytes));
        ASSERT_TRUE(got) << start;
        EXPECT_EQ((*got)->name, want->name) << start;
    }
}

}  // namespace
}  // namespace tw
