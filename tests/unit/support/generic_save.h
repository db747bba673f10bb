// The generic road's save of a file, made as a run makes it: the file is read
// by the row of the container its content shows, the edit changes the tags
// read, and the save writes each tag through the row of the container it
// recognises in the image (containers/tag_save.h), into an image over the
// file.
#pragma once

#include <utility>

#include "containers/container_row.h"
#include "containers/content_check.h"
#include "containers/registry.h"
#include "containers/tag_save.h"
#include "core/byte_source.h"
#include "core/result.h"
#include "disk/file_image.h"
#include "generic/generic_tag.h"
#include "support/source_bytes.h"

namespace tw::testing {

// The row of the container that the content of `file` shows.
inline Result<const ContainerRow*> detected_row(const ByteSource& file) { return detect_container(file); }

// The image of `source` saved with `edit` (a callable taking the TaggedFile
// read) applied to its tags. The image reads through to `source`.
template <class Edit>
Result<FileImage> save_generic_edit(const ByteSource& source, Edit&& edit) {
    const ContainerRow* row = TW_TRY(detected_row(source));
    TaggedFile read = TW_TRY(row->read(source));
    std::forward<Edit>(edit)(read);
    FileImage image(source);
    TW_CHECK(save_tagged_file(read, image));
    return image;
}

// The bytes of `original` saved with the tags of `file` in place of those read.
inline Result<Bytes> save_generic(const Bytes& original, const TaggedFile& file) {
    MemorySource source(original);
    const FileImage image = TW_TRY(save_generic_edit(source, [&](TaggedFile& read) { read.tags = file.tags; }));
    return read_all(image);
}

}  // namespace tw::testing
