#pragma once

#include "generic/field_table.h"
#include "generic/generic_tag.h"
#include "tags/riff_info.h"

namespace tw {

// The RIFF INFO fields that named keys map to. Every other field is carried
// over and written back as read.
inline constexpr FieldTable kRiffInfoFields{std::array{
    FieldName{NamedKey::title, "INAM"},
    FieldName{NamedKey::artist, "IART"},
    FieldName{NamedKey::album, "IPRD"},
    FieldName{NamedKey::year, "ICRD"},
    FieldName{NamedKey::comment, "ICMT"},
    FieldName{NamedKey::track_number, "ITRK"},
    FieldName{NamedKey::genre, "IGNR"},
    FieldName{NamedKey::rating, "IRTD"},
}};

GenericTag riff_info_to_generic(const RiffInfo& info);

// The list to write (see generic_to_text_fields): a field name is four
// characters and a field holds text.
RiffInfo generic_to_riff_info(const GenericTag& tag);

// The list the tag was read with, if it was read from a file.
const RiffInfo* riff_info_as_read(const GenericTag& tag);

}  // namespace tw
