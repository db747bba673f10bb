#include "save/writers/format_writers.h"

namespace tw {

Result<void> write_riff_info_generic(FileImage&, const GenericTag&) {
    return fail(writer_not_built(Container::wav, "a RIFF INFO list"));
}
Result<void> write_aiff_text_generic(FileImage&, const GenericTag&) {
    return fail(writer_not_built(Container::aiff, "text chunks"));
}
Result<void> place_id3v2_chunk(FileImage&, Container c, Bytes) { return fail(writer_not_built(c, "an ID3v2 chunk")); }

}  // namespace tw
