#include "roads/readers/generic_readers.h"

namespace tw {

Result<TaggedFile> read_aac_generic(const ByteSource&) { return fail(reader_not_built(Container::aac)); }
Result<TaggedFile> read_ape_family_generic(const ByteSource&, Container c) { return fail(reader_not_built(c)); }

}  // namespace tw
