#pragma once

#include <functional>
#include <string>
#include <vector>

#include "generic/generic_tag.h"

namespace tw {

// Whether a tag of `format` keeps an item under `key` when it is saved: a
// named key where the format has a field for it; a free-text key in the
// formats that write such items under their own name (ID3v2, APE, Vorbis
// comments, and MP4 item lists for "----:mean:name" and four-character keys).
// ID3v1, RIFF INFO and AIFF text chunks hold fixed fields only.
bool can_store(TagFormat format, const GenericKey& key);

// Adds a text item when the tag keeps it (see can_store); false otherwise,
// and the tag is left as it was.
bool store_text(GenericTag& tag, const GenericKey& key, std::string text);

// Puts the value into a tag; false when that tag has no place for it.
using StoreValue = std::function<bool(GenericTag&)>;

// A tag beside the edited one, kept in step with it: the keys are cleared
// and, when the tag held one of them, it takes the value too.
void keep_in_step(GenericTag& tag, const std::vector<GenericKey>& cleared, const StoreValue* store);

// One command's edit on the generic road. The keys are cleared in every tag
// of the file, so that no tag (an ID3v1 record, a RIFF INFO list) keeps an
// old value for a reader to show; an APE tag beside the edited tag that held
// the field is kept in step instead (see keep_in_step). The value, when there
// is one, goes into the edited tag; when that tag has no
// field for it (an ID3v1 record, a RIFF INFO list, AIFF text chunks), it goes
// into a new tag of the container's primary format instead: ID3v2 for MPEG,
// WAV and AIFF files, APE for Monkey's Audio, Musepack and WavPack files.
void edit_generic_file(TaggedFile& file, const std::vector<GenericKey>& cleared, const StoreValue* store);

}  // namespace tw
