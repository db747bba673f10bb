#pragma once

#include <algorithm>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/byte_source.h"
#include "core/bytes.h"
#include "generic/generic_item.h"
#include "generic/tag_extras.h"
#include "tags/tag_format.h"

namespace tw {

// Whether `format` has a field for `key`: a row in its field table.
bool has_field(TagFormat format, NamedKey key);

// One tag of a file, as generic items, plus what its format needs to write it
// back: the fields the items cannot express, the bytes it was read from.
class GenericTag {
public:
    explicit GenericTag(TagFormat format) : format_(format) {}

    TagFormat format() const { return format_; }
    const std::vector<GenericItem>& items() const { return items_; }
    std::vector<GenericItem>& items() { return items_; }

    // Removes every item of the key (a free-text key of a Vorbis comment or an
    // APE tag in any letter case, as those formats name fields); the others
    // keep their order.
    void remove(const GenericKey& key);
    // Whether an item is of the key, as remove() matches it.
    bool holds(const GenericKey& key) const;

    // Replaces the items of the key with one text item at the end. A named key
    // without a field in this format is not stored: returns false.
    bool add_text(const GenericKey& key, std::string text);

    // True when the items are those the tag was read with.
    bool unchanged() const { return read_items_ && *read_items_ == items_; }
    void mark_as_read() {
        read_items_ = items_;
        added_ = 0;
    }

    // How many items at the end of the list add_text put there since the tag
    // was read. A writer that keeps read items in their stored form tells by
    // this an item added anew from a read one of the same value.
    std::size_t added_count() const { return std::min(added_, items_.size()); }

    // Format-specific state set by the reader and used by the writer.
    TagExtras extras;

private:
    TagFormat format_;
    std::vector<GenericItem> items_;
    std::optional<std::vector<GenericItem>> read_items_;
    std::size_t added_ = 0;
};

// The file object of the generic road: its tags, in the order the container
// reader found them, at most one of each format, and what its container
// tells of them.
struct TaggedFile {
    // The format the commands edit (ContainerRow::primary_format).
    TagFormat primary_format;
    std::vector<GenericTag> tags;
    // A format whose tag alone is not edited: its container's players seldom
    // read it (ContainerRow::seldom_read_format).
    std::optional<TagFormat> seldom_read_format = std::nullopt;
};

// The tag to edit: the primary format's tag, else the first tag unless its
// format is the seldom read one, else a new empty tag of the
// primary format added at the end of the file's list. An MPEG file whose
// only tag is APE therefore gets an ID3v2 tag; one with only an ID3v1 record
// has the record edited; a Monkey's Audio or Musepack file whose first tag is
// a leading ID3v2 tag gets an APE tag.
GenericTag& editable_tag(TaggedFile& file);

}  // namespace tw
