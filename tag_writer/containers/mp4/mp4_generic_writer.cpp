#include "generic/mp4_mapping.h"
#include "containers/generic_writers.h"
#include "containers/mp4/mp4_writer.h"

namespace tw {

Result<void> write_mp4_generic(FileImage& image, const GenericTag& tag) {
    return write_mp4_item_list(image, generic_to_mp4(tag));
}

}  // namespace tw
