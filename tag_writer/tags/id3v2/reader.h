#pragma once

#include "core/result.h"
#include "tags/id3v2/frame.h"
#include "tags/id3v2/header.h"

namespace tw::id3v2 {

struct ReadTag {
    Header header;  // as read: version, flags
    Tag tag;        // frames upgraded to ID3v2.4 identifiers and flags
};

// Parses a whole tag: the 10-byte header and the `header.size` bytes after it.
// Leniently: reading stops at padding, at an identifier that is not valid, or
// at a frame that runs past the tag; frames already read are kept. Frame
// bodies lose unsynchronisation and a bare data length indicator, then take
// their typed content where they have one (read_typed_body). A later TXXX
// frame replaces an earlier one of the same description.
Result<ReadTag> parse_tag(ByteView bytes);

// Removes the unsynchronisation scheme: every 0xFF 0x00 becomes 0xFF.
Bytes remove_unsynchronisation(ByteView bytes);

}  // namespace tw::id3v2
