#include "roads/readers/generic_readers.h"

namespace tw {

Result<TaggedFile> read_wav_generic(const ByteSource&) { return fail(reader_not_built(Container::wav)); }
Result<TaggedFile> read_aiff_generic(const ByteSource&) { return fail(reader_not_built(Container::aiff)); }

}  // namespace tw
