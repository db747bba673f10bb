#pragma once

#include "core/result.h"
#include "generic/field_table.h"
#include "generic/generic_tag.h"
#include "tags/id3v2/frame.h"

namespace tw {

// A frame that a named key maps to, and how its body reads as an item: the
// text of a text frame, or the whole body of a frame with no text form.
struct Id3v2Field {
    enum class Body { text, binary };
    NamedKey key;
    std::string_view id;
    Body body = Body::text;
};

inline constexpr FieldTable kId3v2Fields{std::array{
    Id3v2Field{NamedKey::title, "TIT2"},
    Id3v2Field{NamedKey::artist, "TPE1"},
    Id3v2Field{NamedKey::album, "TALB"},
    Id3v2Field{NamedKey::year, "TDRC"},
    Id3v2Field{NamedKey::genre, "TCON"},
    Id3v2Field{NamedKey::integer_bpm, "TBPM"},
    Id3v2Field{NamedKey::rating, "POPM", Id3v2Field::Body::binary},
    Id3v2Field{NamedKey::podcast_keywords, "TKWD"},
}};

// ID3v2 frames as generic items. Frames with a named key and user text or URL
// frames with a description become items; every other frame is carried over
// and written back exactly as read.
GenericTag id3v2_to_generic(const id3v2::Tag& tag);

// Rebuilds the tag: item frames in item order (UTF-8, flags clear), then the
// track and disc frames, the other carried-over frames, and the pictures.
// Items that no frame can hold are dropped.
id3v2::Tag generic_to_id3v2(const GenericTag& tag);

// Removes the carried-over TXXX frames of this description. A frame whose
// description is four bytes long (such as "TAGS") or that is stored
// compressed is not an item, so removing the free-text key misses it.
void remove_carried_user_text(GenericTag& tag, std::string_view description);

// Whether a carried-over TXXX frame has this description.
bool holds_carried_user_text(const GenericTag& tag, std::string_view description);

// Whether the tag would be written back as it was read: its items and its
// carried-over frames all as read.
bool id3v2_unchanged(const GenericTag& tag);

}  // namespace tw
