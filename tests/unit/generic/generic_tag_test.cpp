// The generic tag of a file: which of its tags an edit goes to.
#include <gtest/gtest.h>

#include "generic/generic_tag.h"

namespace tw {
namespace {

TEST(EditableTag, PrefersThePrimaryFormatThenTheFirstTag) {
    TaggedFile none{TagFormat::id3v2, {}, TagFormat::ape};
    EXPECT_EQ(editable_tag(none).format(), TagFormat::id3v2);
    EXPECT_EQ(none.tags.size(), 1u);

    TaggedFile v1_only{TagFormat::id3v2, {}, TagFormat::ape};
    v1_only.tags.emplace_back(TagFormat::id3v1);
    EXPECT_EQ(editable_tag(v1_only).format(), TagFormat::id3v1);
    EXPECT_EQ(v1_only.tags.size(), 1u);

    TaggedFile both{TagFormat::id3v2, {}, TagFormat::ape};
    both.tags.emplace_back(TagFormat::ape);
    both.tags.emplace_back(TagFormat::id3v2);
    EXPECT_EQ(editable_tag(both).format(), TagFormat::id3v2);

    // Players of MPEG audio do not read APE: such a file gets an ID3v2 tag.
    TaggedFile ape_only{TagFormat::id3v2, {}, TagFormat::ape};
    ape_only.tags.emplace_back(TagFormat::ape);
    EXPECT_EQ(editable_tag(ape_only).format(), TagFormat::id3v2);
    EXPECT_EQ(ape_only.tags.size(), 2u);

    // In a Monkey's Audio file, APE is the primary format; an ID3v2 tag alone is edited.
    TaggedFile id3_in_ape{TagFormat::ape, {}};
    id3_in_ape.tags.emplace_back(TagFormat::id3v2);
    EXPECT_EQ(editable_tag(id3_in_ape).format(), TagFormat::id3v2);
    EXPECT_EQ(id3_in_ape.tags.size(), 1u);
}

}  // namespace
}  // namespace tw
