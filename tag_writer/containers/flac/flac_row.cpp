#include "containers/flac/flac_row.h"

#include <array>

#include "containers/flac/flac_file.h"
#include "containers/flac/flac_writer.h"
#include "containers/mpeg/mpeg_writer.h"
#include "core/messages.h"
#include "generic/id3v2_mapping.h"
#include "generic/vorbis_mapping.h"

namespace tw {

Result<TaggedFile> read_flac_generic(const ByteSource& source) {
    FlacFile flac = TW_TRY(read_flac_file(source));
    TaggedFile file = kFlacRow.untagged();
    if (flac.id3v2) file.tags.push_back(id3v2_to_generic(flac.id3v2->tag.tag));
    if (flac.has_comment_block || !flac.comments.pictures.empty())
        file.tags.push_back(vorbis_to_generic(flac.comments));
    return file;
}

Result<void> write_flac_tag(FileImage& image, const GenericTag& tag) {
    switch (tag.format()) {
        case TagFormat::vorbis_comments: return write_flac_comments(image, generic_to_vorbis(tag));
        case TagFormat::id3v2: return remove_id3v2_at_start(image, generic_to_id3v2(tag));
        default: return fail(ErrorKind::unsupported, kFormatNotSupported);
    }
}

namespace flac_row {
namespace {

constexpr std::array kExtensions = {Extension{"flac", Road::vorbis_comments}};
constexpr std::array kAccepted = {TagFormat::vorbis_comments, TagFormat::id3v2};

bool has_marker(ByteView b) { return has_at(b, 0, "fLaC"); }

// A file without a comment block gets an empty block (empty vendor) that
// still carries the file's pictures, so that they are written back.
Result<VorbisComments> read_comments(const ByteSource& file) { return TW_TRY(read_flac_file(file)).comments; }

}  // namespace
}  // namespace flac_row

constinit const ContainerRow kFlacRow{
    .name = "Flac",
    .extensions = flac_row::kExtensions,
    .signature = {.at_start = flac_row::has_marker, .after_id3v2 = true},
    .primary_format = TagFormat::vorbis_comments,
    .accepted_formats = flac_row::kAccepted,
    .read = read_flac_generic,
    .write = write_flac_tag,
    .write_id3v2 = remove_id3v2_at_start,
    .read_comments = flac_row::read_comments,
    .write_comments = write_flac_comments,
};

}  // namespace tw
