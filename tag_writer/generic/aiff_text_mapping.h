#pragma once

#include "generic/generic_tag.h"
#include "tags/aiff_text.h"

namespace tw {

// AIFF text chunks as generic items: NAME title, AUTH artist, ANNO comment.
// "(c) " and COMT have no key; they are carried over and written back as read.
GenericTag aiff_text_to_generic(const AiffText& text);

// The chunks to write. Each chunk the tag was read with keeps its place: a
// chunk of a named key takes the next text item of that key (its stored bytes
// kept when the text is the same) or goes when none is left, and a carried
// chunk stays as read. Items the file did not hold follow at the end. The
// chunks are fixed fields: items under free-text keys are dropped.
AiffText generic_to_aiff_text(const GenericTag& tag);

// The chunks the tag was read with, if it was read from a file.
const AiffText* aiff_text_as_read(const GenericTag& tag);

}  // namespace tw
