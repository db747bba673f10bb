#pragma once

#include "generic/field_table.h"
#include "generic/generic_tag.h"
#include "tags/aiff_text.h"

namespace tw {

// The AIFF text chunks that named keys map to. "(c) " and COMT have no key;
// they are carried over and written back as read.
inline constexpr FieldTable kAiffTextFields{std::array{
    FieldName{NamedKey::title, "NAME"},
    FieldName{NamedKey::artist, "AUTH"},
    FieldName{NamedKey::comment, "ANNO"},
}};

GenericTag aiff_text_to_generic(const AiffText& text);

// The chunks to write (see generic_to_text_fields): the chunks are fixed
// fields that hold text.
AiffText generic_to_aiff_text(const GenericTag& tag);

// The chunks the tag was read with, if it was read from a file.
const AiffText* aiff_text_as_read(const GenericTag& tag);

}  // namespace tw
