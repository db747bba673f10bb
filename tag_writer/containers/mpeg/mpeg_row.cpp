#include "containers/mpeg/mpeg_row.h"

#include <array>

#include "containers/end_tags/end_tags_writer.h"
#include "containers/mpeg/mpeg_file.h"
#include "containers/mpeg/mpeg_writer.h"
#include "core/messages.h"
#include "generic/ape_mapping.h"
#include "generic/id3v1_mapping.h"
#include "generic/id3v2_mapping.h"

namespace tw {

bool is_mpeg_frame_sync(std::uint8_t b0, std::uint8_t b1) { return b0 == 0xFF && b1 >= 0xE0 && (b1 & 0x16) != 0x10; }

Result<TaggedFile> read_mpeg_generic(const ByteSource& source) {
    MpegFile mpeg = TW_TRY(read_mpeg_file(source));
    TaggedFile file = kMpegRow.untagged();
    if (mpeg.id3v2) file.tags.push_back(id3v2_to_generic(mpeg.id3v2->tag));
    if (mpeg.end_tags.ape) file.tags.push_back(TW_TRY(ape_to_generic(*mpeg.end_tags.ape)));
    if (mpeg.end_tags.id3v1) file.tags.push_back(TW_TRY(id3v1_to_generic(*mpeg.end_tags.id3v1)));
    return file;
}

Result<void> write_mpeg_tag(FileImage& image, const GenericTag& tag) {
    switch (tag.format()) {
        case TagFormat::id3v2: return write_id3v2_at_start(image, generic_to_id3v2(tag));
        case TagFormat::id3v1: return write_id3v1_at_end(image, generic_to_id3v1(tag));
        case TagFormat::ape: return write_ape_at_end(image, TW_TRY(generic_to_ape(tag)));
        default: return fail(ErrorKind::unsupported, kFormatNotSupported);
    }
}

namespace mpeg_row {
namespace {

constexpr std::array kExtensions = {
    Extension{"mp3", Road::mpeg_id3v2},
    Extension{"mp1"},
    Extension{"mp2"},
};
constexpr std::array kAccepted = {TagFormat::id3v2, TagFormat::id3v1, TagFormat::ape};

}  // namespace
}  // namespace mpeg_row

constinit const ContainerRow kMpegRow{
    .name = "Mpeg",
    .extensions = mpeg_row::kExtensions,
    .signature = {.frame_sync = is_mpeg_frame_sync},
    .primary_format = TagFormat::id3v2,
    .accepted_formats = mpeg_row::kAccepted,
    // Players of MPEG audio read ID3v2 and ID3v1 only: a value kept in an
    // APE tag alone is one that most of them never show.
    .seldom_read_format = TagFormat::ape,
    .read = read_mpeg_generic,
    .write = write_mpeg_tag,
    .write_id3v2 = write_id3v2_at_start,
};

}  // namespace tw
