#include "containers/flac/flac_file.h"
#include "edit/readers/generic_readers.h"
#include "generic/id3v2_mapping.h"
#include "generic/vorbis_mapping.h"

namespace tw {

// An ID3v2 tag in front of the stream comes first, as it does in the file.
// The comment block and the pictures make one Vorbis comments tag, present
// when the file has either.
Result<TaggedFile> read_flac_generic(const ByteSource& source) {
    FlacFile flac = TW_TRY(read_flac_file(source));
    TaggedFile file{Container::flac, {}};
    if (flac.id3v2) file.tags.push_back(id3v2_to_generic(flac.id3v2->tag.tag));
    if (flac.has_comment_block || !flac.comments.pictures.empty()) file.tags.push_back(vorbis_to_generic(flac.comments));
    return file;
}

}  // namespace tw
