#pragma once

#include <algorithm>
#include <any>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "containers/container.h"
#include "core/byte_source.h"
#include "core/bytes.h"

namespace tw {

// Keys with a fixed field in some tag formats.
enum class NamedKey {
    title,
    artist,
    album,
    year,
    comment,
    track_number,
    genre,
    integer_bpm,  // ID3v2 TBPM, MP4 tmpo
    bpm,          // Vorbis BPM, MP4 freeform BPM
    rating,       // ID3v2 POPM, MP4 rate, Vorbis RATING, RIFF IRTD
    podcast_keywords,  // ID3v2 TKWD, MP4 keyw
};

// A named key, or a free-text key compared byte for byte.
using GenericKey = std::variant<NamedKey, std::string>;

struct TextValue {
    std::string text;  // UTF-8; several values may be separated by zero characters
    bool operator==(const TextValue&) const = default;
};
struct LocatorValue {
    std::string url;
    bool operator==(const LocatorValue&) const = default;
};
struct BinaryValue {  // a field's content that has no text form, kept as read
    Bytes bytes;
    bool operator==(const BinaryValue&) const = default;
};
using ItemValue = std::variant<TextValue, LocatorValue, BinaryValue>;

struct GenericItem {
    GenericKey key;
    ItemValue value;
    bool operator==(const GenericItem&) const = default;
};

// Whether `format` has a field for `key`.
bool has_field(TagFormat format, NamedKey key);

// One tag of a file, as generic items, plus what its format needs to write it
// back: the fields the items cannot express, the bytes it was read from.
class GenericTag {
public:
    explicit GenericTag(TagFormat format) : format_(format) {}

    TagFormat format() const { return format_; }
    const std::vector<GenericItem>& items() const { return items_; }
    std::vector<GenericItem>& items() { return items_; }

    // Removes every item of the key; the others keep their order.
    void remove(const GenericKey& key);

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
    std::any extras;

private:
    TagFormat format_;
    std::vector<GenericItem> items_;
    std::optional<std::vector<GenericItem>> read_items_;
    std::size_t added_ = 0;
};

// The file object of the generic road: the container and its tags, in the
// order the container reader found them, at most one of each format.
struct TaggedFile {
    Container container;
    std::vector<GenericTag> tags;
};

// The tag to edit: the primary format's tag, else the first tag, else a new
// empty tag of the primary format added to the file.
GenericTag& editable_tag(TaggedFile& file);

}  // namespace tw
