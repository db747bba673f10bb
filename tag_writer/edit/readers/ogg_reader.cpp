#include "containers/ogg/ogg_file.h"
#include "edit/readers/generic_readers.h"
#include "generic/vorbis_mapping.h"

namespace tw {

// Every Ogg Vorbis, Opus and Speex stream has exactly one comment header.
Result<TaggedFile> read_ogg_generic(const ByteSource& source, Container codec) {
    OggFile ogg = TW_TRY(read_ogg_file(source, codec));
    TaggedFile file{codec, {}};
    file.tags.push_back(vorbis_to_generic(ogg.comments));
    return file;
}

}  // namespace tw
