#include "edit/edit_track.h"

#include "core/byte_source.h"
#include "core/messages.h"
#include "disk/rewrite.h"
#include "edit/plan_edit.h"

namespace tw {

Error unable_to_open(const std::string& path, const Error& lower) {
    return Error::with_context(unable_to_open_text(path), lower);
}

Result<void> edit_track(const std::string& path, const EditRequest& request) {
    const RoadRow row = road_row_for_path(path);
    const RoadOpening& opening = road_opening(road_of(row, request));

    // This handle, and with it the track's lock, stays open until the save is done.
    auto opened = FileSource::open_locked(path, opening.mode);
    // A run that holds the track too long is not a failure to open it: one text on every road.
    if (!opened && opening.names_open_failure && opened.error().kind != ErrorKind::lock) {
        return fail(unable_to_open(path, opened.error()));
    }
    FileSource source = TW_TRY(std::move(opened));
    // A save in place that a killed run left half-done is finished first.
    if (TW_TRY(finish_interrupted_save(source))) TW_CHECK(source.refresh());

    const FileImage image = TW_TRY(plan_edit(source, row, request));
    if (!opening.opens_again_to_save) return commit_image(image, source);
    const FileSource track = TW_TRY(source.open_again(FileSource::Mode::read_write));
    return commit_image(image, track);
}

}  // namespace tw
