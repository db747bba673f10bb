#include "roads/mpeg_road.h"

#include "containers/mpeg_file.h"
#include "core/byte_source.h"
#include "save/file_image.h"
#include "save/rewrite.h"
#include "save/tag_save.h"
#include "core/messages.h"

namespace tw {

Error unable_to_open(const std::string& path, const Error& lower) {
    return Error::with_context(unable_to_open_text(path), lower);
}

Result<void> edit_mpeg_id3v2(const std::string& path, const std::function<void(id3v2::Tag&)>& edit) {
    auto opened = FileSource::open_locked(path, FileSource::Mode::read_write);
    if (!opened) return fail(unable_to_open(path, opened.error()));
    const FileSource& track = *opened;

    MpegFile mpeg = TW_TRY(read_mpeg_file(track));
    id3v2::Tag tag = mpeg.id3v2 ? std::move(mpeg.id3v2->tag) : id3v2::Tag{};
    edit(tag);

    FileImage image(track);
    TW_CHECK(write_id3v2(image, tag));
    if (mpeg.end_tags.id3v1) TW_CHECK(write_id3v1(image, *mpeg.end_tags.id3v1));
    if (mpeg.end_tags.ape) TW_CHECK(write_ape(image, *mpeg.end_tags.ape));
    return commit_image(image, track);
}

}  // namespace tw
