#include "roads/generic_road.h"

#include <memory>

#include "core/byte_source.h"
#include "paths.h"
#include "roads/readers/generic_readers.h"
#include "save/content_check.h"
#include "save/file_image.h"
#include "save/rewrite.h"
#include "save/tag_save.h"

namespace tw {

namespace {

Result<TaggedFile> read_with_container_reader(const std::string& path, const FileSource& source) {
    auto extension = path_extension(path);
    auto container = extension ? container_from_extension(*extension) : std::nullopt;
    if (!container) return fail(ErrorKind::unsupported, kNoFormat);
    switch (*container) {
        case Container::mpeg: return read_mpeg_generic(source);
        case Container::mp4: return read_mp4_generic(source);
        case Container::flac: return read_flac_generic(source);
        case Container::vorbis:
        case Container::opus:
        case Container::speex: return read_ogg_generic(source, *container);
        case Container::wav: return read_wav_generic(source);
        case Container::aiff: return read_aiff_generic(source);
        case Container::aac: return read_aac_generic(source);
        case Container::ape:
        case Container::musepack:
        case Container::wavpack: return read_ape_family_generic(source, *container);
    }
    return fail(ErrorKind::unsupported, kNoFormat);
}

}  // namespace

Result<TaggedFile> read_track(const std::string& path) {
    auto source =
        std::make_shared<const FileSource>(TW_TRY(FileSource::open_locked(path, FileSource::Mode::read_only)));
    TaggedFile file = TW_TRY(read_with_container_reader(path, *source));
    file.track = std::move(source);
    return file;
}

Result<void> save_track(const TaggedFile& file, const std::string& path) {
    // Opened again for writing; the lock stays with the handle the file was
    // read through, which the file object keeps open until the save is done.
    FileSource track = TW_TRY(file.track ? file.track->open_again(FileSource::Mode::read_write)
                                         : FileSource::open(path, FileSource::Mode::read_write));
    FileImage image(track);
    TW_CHECK(save_tagged_file(file, image));
    return commit_image(image, track);
}

}  // namespace tw
