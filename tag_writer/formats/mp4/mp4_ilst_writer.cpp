#include "generic/mp4_mapping.h"
#include "formats/mp4/mp4_ilst_save.h"
#include "formats/format_writers.h"

namespace tw {

Result<void> write_mp4_ilst_generic(FileImage& image, const GenericTag& tag) {
    return write_mp4_item_list(image, generic_to_mp4(tag));
}

}  // namespace tw
