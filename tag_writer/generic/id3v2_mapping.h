#pragma once

#include "core/result.h"
#include "generic/generic_tag.h"
#include "tags/id3v2/frame.h"

namespace tw {

// ID3v2 frames as generic items. Frames with a named key and user text or URL
// frames with a description become items; every other frame is carried over
// and written back exactly as read.
GenericTag id3v2_to_generic(const id3v2::Tag& tag);

// Rebuilds the tag: item frames in item order (UTF-8, flags clear), then the
// track and disc frames, the other carried-over frames, and the pictures.
// Items that no frame can hold are dropped.
id3v2::Tag generic_to_id3v2(const GenericTag& tag);

// Removes the carried-over TXXX frames of this description. A frame whose
// description is four bytes long (such as "TAGS") or that is stored
// compressed is not an item, so removing the free-text key misses it.
void remove_carried_user_text(GenericTag& tag, std::string_view description);

}  // namespace tw
