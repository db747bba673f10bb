#include "containers/end_tags/end_tags_writer.h"

#include "containers/end_tags/end_tags.h"
#include "core/byte_reader.h"
#include "core/messages.h"
#include "tags/ape_tag.h"

namespace tw {

Result<void> write_id3v1_at_end(FileImage& image, Bytes record) {
    std::uint64_t start = TW_TRY(id3v1_start(image));
    return image.splice(start, image.size() - start, std::move(record));
}

Result<void> write_ape_at_end(FileImage& image, Bytes tag) {
    std::uint64_t end = TW_TRY(id3v1_start(image));
    auto existing = TW_TRY(locate_ape_tag(image, end));
    if (existing) return image.splice(existing->start, existing->length, std::move(tag));
    return image.splice(end, 0, std::move(tag));
}

}  // namespace tw
