#include "save/writers/format_writers.h"

namespace tw {

Result<void> write_mp4_ilst_generic(FileImage&, const GenericTag&) {
    return fail(writer_not_built(Container::mp4, "an item list"));
}

}  // namespace tw
