#include "generic/mp4_mapping.h"
#include "save/mp4_ilst_save.h"
#include "save/writers/format_writers.h"

namespace tw {

Result<void> write_mp4_ilst_generic(FileImage& image, const GenericTag& tag) {
    return write_mp4_item_list(image, generic_to_mp4(tag));
}

}  // namespace tw
