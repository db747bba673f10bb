#include "edit/edit_track.h"

#include "core/messages.h"
#include "disk/file_source.h"
#include "disk/rewrite.h"
#include "edit/plan_edit.h"

namespace tw {

Error unable_to_open(const std::string& path, const Error& lower) {
    return Error::with_context(unable_to_open_text(path), lower);
}

namespace {

Error named_failure(const std::string& path, const RoadOpening& opening, const Error& error) {
    // A run that holds the track too long is not a failure to open it: one text on every road.
    if (opening.names_open_failure && error.kind != ErrorKind::lock) return unable_to_open(path, error);
    return error;
}

// A road that needs the right to write before it reads finds out; the
// handle closes at once. The run holds no handle open for writing until
// the save, so that it can tell whether another program has one.
Result<void> check_writable(const std::string& path, const RoadOpening& opening) {
    if (opening.mode != FileSource::Mode::read_write) return {};
    if (auto writable = FileSource::open(path, FileSource::Mode::read_write); !writable) {
        return fail(named_failure(path, opening, writable.error()));
    }
    return {};
}

}  // namespace

Result<void> edit_track(const std::string& path, const EditRequest& request) {
    return edit_track(path, std::span<const EditRequest>(&request, 1));
}

Result<void> edit_track(const std::string& path, std::span<const EditRequest> requests) {
    if (requests.empty()) return {};
    const RoadRow row = road_row_for_path(path);
    const RoadOpening& opening = road_opening(road_of(row, requests.front()));

    TW_CHECK(check_writable(path, opening));
    // This handle, and with it the track's lock, stays open until the save is done.
    auto opened = FileSource::open_locked(path, FileSource::Mode::read_only);
    if (!opened) return fail(named_failure(path, opening, opened.error()));
    FileSource source = std::move(*opened);
    // The later edits' roads, where they differ, check as a run of each would
    // once the one before it had saved.
    for (const EditRequest& later : requests.subspan(1)) {
        TW_CHECK(check_writable(path, road_opening(road_of(row, later))));
    }
    // A save in place that a killed run left half-done is finished first.
    if (TW_TRY(finish_interrupted_save(source))) TW_CHECK(source.refresh());

    const FileImage image = TW_TRY(plan_edits(source, row, requests));
    if (source.read_failure()) return fail(*source.read_failure());
    if (image.unchanged()) return {};
    // A download or a rip still writing the track: what was read is not all of it.
    TW_CHECK(refuse_if_written_elsewhere(source));
    // The save opens the track for writing: a track this user may not write
    // fails here, with the system's text. The handle closes at once: a save
    // in place opens the track for writing again only at the last moment,
    // after one more look for other writers.
    (void)TW_TRY(source.open_again(FileSource::Mode::read_write));
    return commit_image(image, source);
}

}  // namespace tw
