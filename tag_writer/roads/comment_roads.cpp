#include "roads/comment_roads.h"

#include <functional>

#include "containers/flac_file.h"
#include "containers/ogg_file.h"
#include "core/byte_source.h"
#include "save/content_check.h"
#include "save/file_image.h"
#include "save/flac_comment_writer.h"
#include "save/ogg_comment_writer.h"
#include "save/rewrite.h"
#include "save/tag_save.h"
#include "tags/vorbis_comments.h"

namespace tw {

namespace {

// Besides its own fields, each edit clears the iTunes-named field that the
// generic road writes into Vorbis comments (a Speex file's), so that no old
// value of the command stays behind for a reader to show.
void rewrite_vorbis_rating(VorbisComments& block, bool write, std::uint8_t raw) {
    for (const char* name : {"RATING", "----:com.apple.iTunes:RATING"}) remove_fields_named(block, name);
    if (write) put_field(block, "RATING", std::to_string(raw));
}

void rewrite_vorbis_tags(VorbisComments& block, const std::optional<std::string>& list) {
    for (const char* name : {"TAGS", "TAG", "KEYWORDS", "PODCASTKEYWORDS", "----:com.apple.iTunes:TAGS",
                             "----:com.apple.iTunes:TAG", "----:com.apple.iTunes:KEYWORDS"})
        remove_fields_named(block, name);
    if (list) put_field(block, "TAGS", *list);
}

// The file's own comment block, read with the road's reader. A FLAC file
// without one gets an empty block (empty vendor) that still carries the
// file's pictures, so that they are written back.
Result<VorbisComments> read_comment_block(const ByteSource& file, CommentRoad road) {
    switch (road) {
        case CommentRoad::flac: return TW_TRY(read_flac_file(file)).comments;
        case CommentRoad::ogg_vorbis: return TW_TRY(read_ogg_file(file, Container::vorbis)).comments;
        case CommentRoad::opus: return TW_TRY(read_ogg_file(file, Container::opus)).comments;
    }
    return fail(ErrorKind::unsupported, kFormatNotSupported);
}

// The comment save: the track is opened again, for reading and writing, and
// its container recognised from the content decides the writer.
Result<void> save_comment_block(const FileSource& read_through, const VorbisComments& block) {
    FileSource track = TW_TRY(read_through.open_again(FileSource::Mode::read_write));
    FileImage image(track);
    const Container c = TW_TRY(detect_container(image));
    switch (c) {
        case Container::flac: TW_CHECK(write_flac_comments(image, block)); break;
        case Container::vorbis:
        case Container::opus:
        case Container::speex: TW_CHECK(write_ogg_comments(image, block, c)); break;
        default: return fail(ErrorKind::unsupported, kFormatNotSupported);
    }
    return commit_image(image, track);
}

Result<void> edit_comment_block(const std::string& path, CommentRoad road,
                                const std::function<void(VorbisComments&)>& edit) {
    // Opened for reading only; the handle, and with it the track's lock, stays
    // open until the save is done.
    FileSource source = TW_TRY(FileSource::open_locked(path, FileSource::Mode::read_only));
    VorbisComments block = TW_TRY(read_comment_block(source, road));
    edit(block);
    return save_comment_block(source, block);
}

}  // namespace

Result<void> comment_road_rating(const std::string& path, CommentRoad road, bool write, std::uint8_t raw) {
    return edit_comment_block(path, road, [&](VorbisComments& block) { rewrite_vorbis_rating(block, write, raw); });
}

Result<void> comment_road_tags(const std::string& path, CommentRoad road, const std::optional<std::string>& list) {
    return edit_comment_block(path, road, [&](VorbisComments& block) { rewrite_vorbis_tags(block, list); });
}

}  // namespace tw
