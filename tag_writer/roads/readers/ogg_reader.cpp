#include "roads/readers/generic_readers.h"

namespace tw {

Result<TaggedFile> read_ogg_generic(const ByteSource&, Container codec) { return fail(reader_not_built(codec)); }

}  // namespace tw
