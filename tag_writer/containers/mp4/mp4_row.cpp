#include "containers/mp4/mp4_row.h"

#include <array>

#include "containers/adts/adts_row.h"
#include "containers/mp4/mp4_file.h"
#include "containers/mp4/mp4_writer.h"
#include "core/messages.h"
#include "generic/mp4_mapping.h"
#include "tags/mp4/atom.h"

namespace tw {

Result<TaggedFile> read_mp4_generic(const ByteSource& source) {
    Mp4File mp4 = TW_TRY(read_mp4_file(source));
    TaggedFile file = kMp4Row.untagged();
    if (mp4.items) file.tags.push_back(mp4_to_generic(*mp4.items));
    return file;
}

Result<void> write_mp4_tag(FileImage& image, const GenericTag& tag) {
    if (tag.format() != TagFormat::mp4_ilst) return fail(ErrorKind::unsupported, kFormatNotSupported);
    return write_mp4_item_list(image, generic_to_mp4(tag));
}

namespace mp4_row {
namespace {

// ".aac" takes the MP4 road too; on the generic road it is read as ADTS.
// ".alac" has the MP4 road only.
constexpr std::array kExtensions = {
    Extension{"m4a", Road::mp4_items},
    Extension{"mp4", Road::mp4_items},
    Extension{"aac", Road::mp4_items, GenericRead::as_other, &kAdtsRow},
    Extension{"alac", Road::mp4_items, GenericRead::refused},
    Extension{"m4b"},
    Extension{"m4p"},
    Extension{"m4r"},
    Extension{"m4v"},
    Extension{"3gp"},
};
constexpr std::array kAccepted = {TagFormat::mp4_ilst};

bool has_file_type_box(ByteView b) { return has_at(b, 4, "ftyp"); }

}  // namespace
}  // namespace mp4_row

constinit const ContainerRow kMp4Row{
    .name = mp4::kErrorName,
    .extensions = mp4_row::kExtensions,
    .signature = {.at_start = mp4_row::has_file_type_box, .tried_last = true},
    .primary_format = TagFormat::mp4_ilst,
    .accepted_formats = mp4_row::kAccepted,
    .read = read_mp4_generic,
    .write = write_mp4_tag,
};

}  // namespace tw
