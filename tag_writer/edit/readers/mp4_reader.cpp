#include "containers/mp4/mp4_file.h"
#include "edit/readers/generic_readers.h"
#include "generic/mp4_mapping.h"

namespace tw {

// An MP4 file holds at most one tag: its item list. A file without one has
// no tag, and the command's edit starts from a new empty list.
Result<TaggedFile> read_mp4_generic(const ByteSource& source) {
    Mp4File mp4 = TW_TRY(read_mp4_file(source));
    TaggedFile file{Container::mp4, {}};
    if (mp4.items) file.tags.push_back(mp4_to_generic(*mp4.items));
    return file;
}

}  // namespace tw
