#include "roads/generic_road.h"

#include "containers/mpeg_file.h"
#include "core/byte_source.h"
#include "generic/ape_mapping.h"
#include "generic/id3v1_mapping.h"
#include "generic/id3v2_mapping.h"
#include "paths.h"
#include "save/content_check.h"
#include "save/file_image.h"
#include "save/rewrite.h"
#include "save/tag_save.h"

namespace tw {

namespace {

// Leading tag first, then the tags at the end, the richer one first.
Result<TaggedFile> read_mpeg_tags(const ByteSource& source) {
    MpegFile mpeg = TW_TRY(read_mpeg_file(source));
    TaggedFile file{Container::mpeg, {}};
    if (mpeg.id3v2) file.tags.push_back(id3v2_to_generic(mpeg.id3v2->tag));
    if (mpeg.end_tags.ape) file.tags.push_back(TW_TRY(ape_to_generic(*mpeg.end_tags.ape)));
    if (mpeg.end_tags.id3v1) file.tags.push_back(TW_TRY(id3v1_to_generic(*mpeg.end_tags.id3v1)));
    return file;
}

}  // namespace

Result<TaggedFile> read_track(const std::string& path) {
    FileSource source = TW_TRY(FileSource::open(path, FileSource::Mode::read_only));
    auto extension = path_extension(path);
    auto container = extension ? container_from_extension(*extension) : std::nullopt;
    if (!container) return fail(kNoFormat);
    switch (*container) {
        case Container::mpeg:
            return read_mpeg_tags(source);
        default:
            return fail(std::string(container_name(*container)) + ": Reading this container is not supported yet");
    }
}

Result<void> save_track(const TaggedFile& file, const std::string& path) {
    FileSource track = TW_TRY(FileSource::open(path, FileSource::Mode::read_write));
    FileImage image(track);
    TW_CHECK(save_tagged_file(file, image));
    return commit_image(image, track);
}

}  // namespace tw
