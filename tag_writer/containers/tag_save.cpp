#include "containers/tag_save.h"

#include "containers/container_row.h"
#include "containers/content_check.h"
#include "containers/end_tags/end_tags_writer.h"

namespace tw {

namespace {

// The row of the container recognised from the image's content, when it
// accepts tags of `format`.
Result<const ContainerRow*> accepting_row(const FileImage& image, TagFormat format) {
    const ContainerRow* row = TW_TRY(detect_container(image));
    if (!row->accepts(format)) return fail(ErrorKind::unsupported, kFormatNotSupported);
    return row;
}

}  // namespace

Result<void> save_tagged_file(const TaggedFile& file, FileImage& image) {
    for (const GenericTag& tag : file.tags) {
        const ContainerRow* row = TW_TRY(accepting_row(image, tag.format()));
        TW_CHECK(row->write(image, tag));
    }
    return {};
}

Result<void> write_id3v2(FileImage& image, const id3v2::Tag& tag) {
    const ContainerRow* row = TW_TRY(accepting_row(image, TagFormat::id3v2));
    if (!row->write_id3v2) return fail(ErrorKind::unsupported, kFormatNotSupported);
    return row->write_id3v2(image, tag);
}

// Every container that accepts them keeps them at the end.
Result<void> write_id3v1(FileImage& image, Bytes record) {
    TW_TRY(accepting_row(image, TagFormat::id3v1));
    return write_id3v1_at_end(image, std::move(record));
}

Result<void> write_ape(FileImage& image, Bytes tag) {
    TW_TRY(accepting_row(image, TagFormat::ape));
    return write_ape_at_end(image, std::move(tag));
}

}  // namespace tw
