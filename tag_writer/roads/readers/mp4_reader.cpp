#include "roads/readers/generic_readers.h"

namespace tw {

Result<TaggedFile> read_mp4_generic(const ByteSource&) { return fail(reader_not_built(Container::mp4)); }

}  // namespace tw
