#include "containers/adts/adts_row.h"

#include <array>

#include "containers/adts/adts_file.h"
#include "containers/end_tags/end_tags_writer.h"
#include "containers/mpeg/mpeg_writer.h"
#include "core/messages.h"
#include "generic/id3v1_mapping.h"
#include "generic/id3v2_mapping.h"

namespace tw {

bool is_adts_frame_sync(std::uint8_t b0, std::uint8_t b1) { return b0 == 0xFF && b1 >= 0xE0 && (b1 & 0x16) == 0x10; }

Result<TaggedFile> read_aac_generic(const ByteSource& source) {
    AdtsFile adts = TW_TRY(read_adts_file(source));
    TaggedFile file = kAdtsRow.untagged();
    if (adts.id3v2) file.tags.push_back(id3v2_to_generic(adts.id3v2->tag));
    if (adts.id3v1) file.tags.push_back(TW_TRY(id3v1_to_generic(*adts.id3v1)));
    return file;
}

Result<void> write_adts_tag(FileImage& image, const GenericTag& tag) {
    switch (tag.format()) {
        case TagFormat::id3v2: return write_id3v2_at_start(image, generic_to_id3v2(tag));
        case TagFormat::id3v1: return write_id3v1_at_end(image, generic_to_id3v1(tag));
        default: return fail(ErrorKind::unsupported, kFormatNotSupported);
    }
}

namespace adts_row {
namespace {

constexpr std::array kAccepted = {TagFormat::id3v2, TagFormat::id3v1};

}  // namespace
}  // namespace adts_row

constinit const ContainerRow kAdtsRow{
    .name = "Aac",
    .extensions = {},
    .signature = {.frame_sync = is_adts_frame_sync},
    .primary_format = TagFormat::id3v2,
    .accepted_formats = adts_row::kAccepted,
    .read = read_aac_generic,
    .write = write_adts_tag,
    .write_id3v2 = write_id3v2_at_start,
};

}  // namespace tw
