#pragma once

#include "generic/generic_tag.h"
#include "tags/riff_info.h"

namespace tw {

// RIFF INFO fields as generic items: INAM title, IART artist, IPRD album,
// ICRD year, ICMT comment, ITRK track number, IGNR genre, IRTD rating. Every
// other field is carried over and written back as read.
GenericTag riff_info_to_generic(const RiffInfo& info);

// The list to write. Each field the tag was read with keeps its place: a
// field of a named key takes the next text item of that key (its stored
// bytes kept when the text is the same) or goes when none is left, and a
// carried field stays as read. Items the list did not hold follow at the end.
// Items under free-text keys and values that are not text are dropped: a
// field name is four characters and a field holds text.
RiffInfo generic_to_riff_info(const GenericTag& tag);

// The list the tag was read with, if it was read from a file.
const RiffInfo* riff_info_as_read(const GenericTag& tag);

}  // namespace tw
