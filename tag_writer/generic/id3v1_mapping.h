#pragma once

#include "core/result.h"
#include "generic/generic_tag.h"

namespace tw {

// The fixed fields of an ID3v1 record as items. A genre byte with a name in
// the genre list becomes that name; another byte other than 255 becomes its
// number as text, so it survives a save.
Result<GenericTag> id3v1_to_generic(ByteView record);

// The 128-byte record, built on the bytes the tag was read from so that
// unchanged fields keep their exact bytes; empty when every field is empty
// (the tag is then removed).
Bytes generic_to_id3v1(const GenericTag& tag);

}  // namespace tw
