#pragma once

#include "core/result.h"
#include "generic/field_table.h"
#include "generic/generic_tag.h"

namespace tw {

// The APE items that named keys map to, by item name.
inline constexpr FieldTable kApeFields{std::array{
    FieldName{NamedKey::title, "Title"},
    FieldName{NamedKey::artist, "Artist"},
    FieldName{NamedKey::album, "Album"},
    FieldName{NamedKey::year, "Year"},
    FieldName{NamedKey::comment, "Comment"},
    FieldName{NamedKey::track_number, "Track"},
    FieldName{NamedKey::genre, "Genre"},
}};

// APE items as generic items: the fixed names (compared without regard to
// ASCII case) as named keys, every other item under its own name. Items
// flagged read-only are not editable: they are kept aside and written back
// after the tag's own items.
Result<GenericTag> ape_to_generic(ByteView whole_tag);

// The whole tag (header, items, footer); the bytes it was read from when
// nothing changed; empty when there is nothing to write.
Result<Bytes> generic_to_ape(const GenericTag& tag);

}  // namespace tw
