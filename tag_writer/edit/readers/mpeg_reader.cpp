#include "containers/mpeg/mpeg_file.h"
#include "edit/readers/generic_readers.h"
#include "generic/ape_mapping.h"
#include "generic/id3v1_mapping.h"
#include "generic/id3v2_mapping.h"

namespace tw {

// Leading tag first, then the tags at the end, the richer one first.
Result<TaggedFile> read_mpeg_generic(const ByteSource& source) {
    MpegFile mpeg = TW_TRY(read_mpeg_file(source));
    TaggedFile file{Container::mpeg, {}};
    if (mpeg.id3v2) file.tags.push_back(id3v2_to_generic(mpeg.id3v2->tag));
    if (mpeg.end_tags.ape) file.tags.push_back(TW_TRY(ape_to_generic(*mpeg.end_tags.ape)));
    if (mpeg.end_tags.id3v1) file.tags.push_back(TW_TRY(id3v1_to_generic(*mpeg.end_tags.id3v1)));
    return file;
}

}  // namespace tw
