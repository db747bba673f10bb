#include "containers/end_tags/end_tags.h"

#include "core/byte_reader.h"
#include "core/messages.h"
#include "tags/ape_tag.h"
#include "tags/id3v1.h"

namespace tw {

Result<std::uint64_t> id3v1_start(const ByteSource& file) {
    const std::uint64_t size = file.size();
    if (size < kId3v1Size) return size;
    Bytes magic = TW_TRY(file.read_at(size - kId3v1Size, 3));
    if (!starts_with(magic, "TAG")) return size;
    // An APE tag of 131 bytes has the "TAG" of its "APETAGEX" header right
    // here. An APE footer that ends the file means there is no ID3v1 record
    // after it, whatever the bytes 128 from the end say.
    Bytes footer = TW_TRY(file.read_at(size - 32, 8));
    if (starts_with(footer, "APETAGEX")) return size;
    return size - kId3v1Size;
}

Result<EndTags> read_end_tags(const ByteSource& file, std::uint64_t not_before) {
    EndTags out;
    std::uint64_t end = TW_TRY(id3v1_start(file));
    if (end < not_before) end = file.size();  // the "TAG" was inside the leading tag
    if (end != file.size()) {
        Bytes record = TW_TRY(file.read_exact(end, kId3v1Size, kInvalidSize));
        TW_TRY(parse_id3v1(record));
        out.id3v1 = std::move(record);
    }
    auto location = TW_TRY(locate_ape_tag(file, end));
    if (location && location->start >= not_before) {
        Bytes whole = TW_TRY(file.read_exact(location->start, location->length, kInvalidSize));
        TW_TRY(parse_ape_tag(whole));
        out.ape = std::move(whole);
    }
    return out;
}

}  // namespace tw
