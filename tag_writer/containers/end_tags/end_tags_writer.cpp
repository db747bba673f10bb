#include "containers/end_tags/end_tags_writer.h"

#include "containers/end_tags/end_tags.h"
#include "core/byte_reader.h"
#include "core/messages.h"
#include "tags/ape_tag.h"
#include "tags/id3v2/header.h"
#include "tags/id3v2/writer.h"

namespace tw {

Result<void> write_id3v2_at_start(FileImage& image, const id3v2::Tag& tag) {
    Bytes head = TW_TRY(image.read_at(0, id3v2::kHeaderSize));
    std::uint64_t old_length = 0;
    std::optional<std::uint64_t> room;
    if (id3v2::looks_like_header(head)) {
        id3v2::Header header = TW_TRY(id3v2::parse_header(head));
        old_length = header.total_length();
        if (old_length > image.size()) return fail(ErrorKind::truncated, kInvalidSize);
        room = id3v2::reusable_room(header, old_length);
    }
    return image.splice(0, old_length, TW_TRY(id3v2::render_tag_into(tag, room)));
}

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
