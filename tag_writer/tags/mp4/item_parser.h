#pragma once

#include "core/bytes.h"
#include "core/result.h"
#include "tags/mp4/item_list.h"

namespace tw::mp4 {

// Reads the items held in the content of an "ilst" atom (the bytes after its
// header). Every item is kept and a save writes each data atom back exactly
// as read (type code, locale, payload and its width): one whose layout the
// model cannot hold exactly is kept verbatim, a value that its kind would
// write differently is kept as its code and payload. The numeric genre item
// is converted to "©gen" here. Bytes
// after the last whole item atom (a damaged tail) are skipped.
ItemList parse_item_list(ByteView ilst_content);

}  // namespace tw::mp4
