#include "commands/commands.h"
#include "commands/keyword_list.h"
#include "commands/track_values.h"
#include "containers/mp4/mp4_row.h"
#include "containers/registry.h"
#include "core/byte_source.h"
#include "core/messages.h"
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

}  // namespace

Result<WriteResult> get_values(const std::string& path) {
    const RoadRow row = road_row_for_path(path);
    // Read-only, under the lock edits take, shared with other reads: an edit
    // under way is waited for, so no save is seen half-done.
    const FileSource source =
        TW_TRY(FileSource::open_locked(path, FileSource::Mode::read_only, FileSource::Lock::shared));
    // A save in place that a killed run left half-done makes the track part
    // old, part new. Finishing it writes to the track, which a read never
    // does: the next edit finishes it.
    if (TW_TRY(has_interrupted_save(source))) return fail(Error(unfinished_save_not_read_text(path)));

    const ContainerRow* container = read_as(row);
    const TaggedFile file = TW_TRY(read_tagged_file(source, container));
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
