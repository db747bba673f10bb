#pragma once

#include <string>
#include <string_view>

#include "core/result.h"
#include "generic/field_table.h"
#include "generic/generic_tag.h"
#include "tags/id3v1.h"

namespace tw {

// A field of the ID3v1 record that a named key maps to: how its text is read
// from the record (empty when the field holds nothing) and stored in it.
struct Id3v1Field {
    NamedKey key;
    std::string (*read)(const Id3v1Tag& record);
    void (*store)(Id3v1Tag& record, std::string_view text);
};

namespace id3v1_field {

template <std::string Id3v1Tag::*member>
constexpr Id3v1Field text(NamedKey key) {
    return Id3v1Field{key, [](const Id3v1Tag& record) { return record.*member; },
                      [](Id3v1Tag& record, std::string_view value) { record.*member = std::string(value); }};
}

// The track as decimal text; a text that is no number 1..255 stores no track.
std::string read_track(const Id3v1Tag& record);
void store_track(Id3v1Tag& record, std::string_view text);

// A genre byte with a name in the genre list reads as that name; another byte
// other than 255 reads as its number, so it survives a save.
std::string read_genre(const Id3v1Tag& record);
void store_genre(Id3v1Tag& record, std::string_view text);

}  // namespace id3v1_field

inline constexpr FieldTable kId3v1Fields{std::array{
    id3v1_field::text<&Id3v1Tag::title>(NamedKey::title),
    id3v1_field::text<&Id3v1Tag::artist>(NamedKey::artist),
    id3v1_field::text<&Id3v1Tag::album>(NamedKey::album),
    id3v1_field::text<&Id3v1Tag::year>(NamedKey::year),
    id3v1_field::text<&Id3v1Tag::comment>(NamedKey::comment),
    Id3v1Field{NamedKey::track_number, id3v1_field::read_track, id3v1_field::store_track},
    Id3v1Field{NamedKey::genre, id3v1_field::read_genre, id3v1_field::store_genre},
}};

// The fields of an ID3v1 record that hold something, as items.
Result<GenericTag> id3v1_to_generic(ByteView record);

// The 128-byte record, built on the bytes the tag was read from so that
// unchanged fields keep their exact bytes; empty when every field is empty
// (the tag is then removed).
Bytes generic_to_id3v1(const GenericTag& tag);

}  // namespace tw
