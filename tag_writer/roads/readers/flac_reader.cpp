#include "roads/readers/generic_readers.h"

namespace tw {

Result<TaggedFile> read_flac_generic(const ByteSource&) { return fail(reader_not_built(Container::flac)); }

}  // namespace tw
