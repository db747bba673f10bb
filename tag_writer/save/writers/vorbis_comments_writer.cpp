#include "save/writers/format_writers.h"

namespace tw {

Result<void> write_vorbis_comments_generic(FileImage&, Container c, const GenericTag&) {
    return fail(writer_not_built(c, "Vorbis comments"));
}

}  // namespace tw
