#include "commands/commands.h"

#include <string>
#include <string_view>

#include "commands/keyword_list.h"
#include "commands/track_values.h"
#include "containers/mp4/mp4_row.h"
#include "containers/registry.h"
#include "core/messages.h"
#include "disk/file_source.h"
#include "disk/rewrite.h"
#include "edit/road_table.h"

#ifndef CORVID_POPM_OWNER
#error "CORVID_POPM_OWNER must name the owner identifier of written POPM frames"
#endif

namespace tw {

namespace {

// The container a track is read as: as set-bpm reads it (its MP4 road for
// the extensions that have one, the generic road's reader for every other),
// so that a file set-bpm refuses is refused here with the same error.
const ContainerRow* read_as(const RoadRow& row) {
    if (row.preferred_road == Road::mp4_items) return &kMp4Row;
    return row.container;
}

// Opens the track read-only, under the lock edits take, shared with other
// reads: an edit under way is waited for, so no save is seen half-done. A
// save in place that a killed run left half-done makes the track part old,
// part new: a user who may write the track finishes it first, holding the
// track as an edit does, and reads the new track; anyone else is told.
Result<FileSource> open_whole(const std::string& path) {
    {
        FileSource shared =
            TW_TRY(FileSource::open_locked(path, FileSource::Mode::read_only, FileSource::Lock::shared));
        const auto journal = TW_TRY(interrupted_save(shared));
        if (!journal) return shared;
        if (!FileSource::open(path, FileSource::Mode::read_write)) {
            return fail(Error(unfinished_save_not_read_text(path, *journal)));
        }
    }
    FileSource source = TW_TRY(FileSource::open_locked(path, FileSource::Mode::read_only));
    if (TW_TRY(finish_interrupted_save(source))) TW_CHECK(source.refresh());
    return source;
}

// Whether a reader's text already names a container: its own name, or a
// name the Ogg readers have always printed.
bool names_a_container(std::string_view message) {
    if (message.starts_with(kExpectedMetadataPacket) || message.starts_with(kCommentSignatureMissing)) return true;
    for (const ContainerRow* row : container_rows()) {
        if (message.starts_with(row->name) && message.substr(row->name.size()).starts_with(": ")) return true;
    }
    return false;
}

// How get reports a failure to read the track as `container`: worded for a
// read, and with the container's name in front where the reader's text names
// none, as the containers' own failures have it. Failures of the system, of
// the extension table and the like are kept as they are.
Error read_failure(Error error, const ContainerRow* container) {
    if (!container || (error.kind != ErrorKind::format && error.kind != ErrorKind::truncated)) return error;
    // The readers are the edits' own, and word this refusal for what a save
    // would do with the damaged headers; a read only found them.
    if (error.message == kDamagedHeaderPage) error.message = kDamagedHeaderPageRead;
    if (!names_a_container(error.message)) error.message = std::string(container->name) + ": " + error.message;
    return error;
}

}  // namespace

Result<WriteResult> get_values(const std::string& path) {
    const RoadRow row = road_row_for_path(path);
    const FileSource source = TW_TRY(open_whole(path));

    const ContainerRow* container = read_as(row);
    auto read = read_tagged_file(source, container);
    if (!read) return fail(read_failure(std::move(read.error()), container));
    const TaggedFile file = std::move(*read);
    if (source.read_failure()) return fail(*source.read_failure());
    const TrackValues values = file_values(file, *container, CORVID_POPM_OWNER);

    WriteResult result;
    result.path = path;
    if (values.rating) {
        result.rating = values.rating->stars;
        result.rating_raw = values.rating->raw;
    }
    result.tags = values.tags;
    result.bpm = values.bpm;
    result.genre = values.genre;
    result.is_vinyl_rip = detect_vinyl_rip(values.tags);
    return result;
}

}  // namespace tw
