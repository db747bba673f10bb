#include "containers/mpeg/mpeg_writer.h"

#include "core/byte_reader.h"
#include "core/messages.h"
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

Result<void> remove_id3v2_at_start(FileImage& image, const id3v2::Tag& tag) {
    if (!tag.frames.empty()) return fail(ErrorKind::unsupported, kFormatNotSupported);
    return write_id3v2_at_start(image, id3v2::Tag{});
}

}  // namespace tw
