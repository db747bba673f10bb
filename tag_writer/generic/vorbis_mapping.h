#pragma once

#include "generic/field_table.h"
#include "generic/generic_tag.h"
#include "tags/vorbis_comments.h"

namespace tw {

// The Vorbis comment fields that named keys map to, by field name.
inline constexpr FieldTable kVorbisFields{std::array{
    FieldName{NamedKey::title, "TITLE"},
    FieldName{NamedKey::artist, "ARTIST"},
    FieldName{NamedKey::album, "ALBUM"},
    FieldName{NamedKey::year, "DATE"},
    FieldName{NamedKey::comment, "COMMENT"},
    FieldName{NamedKey::track_number, "TRACKNUMBER"},
    FieldName{NamedKey::genre, "GENRE"},
    FieldName{NamedKey::bpm, "BPM"},
    FieldName{NamedKey::rating, "RATING"},
}};

// Vorbis comment fields as generic items: a field whose name matches a named
// key's field name without regard to ASCII case is held under that key, every
// other field under its own name. Values that are not UTF-8 are kept as
// binary items. The vendor string and the pictures ride along unchanged.
GenericTag vorbis_to_generic(const VorbisComments& block);

// The comment block to write: the fields as read when the items are
// unchanged, otherwise one field per item (named keys under their upper-case
// field names), with the vendor and pictures the tag was read with.
VorbisComments generic_to_vorbis(const GenericTag& tag);

}  // namespace tw
