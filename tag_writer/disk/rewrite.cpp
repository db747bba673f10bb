#include "disk/rewrite.h"

#include "core/messages.h"
#include "disk/journal.h"
#include "disk/other_writers.h"
#include "disk/rewrite_in_place.h"
#include "disk/rewrite_patch.h"
#include "disk/rewrite_plan.h"
#include "disk/rewrite_replace.h"
#include "disk/rewrite_route.h"
#include "disk/rewrite_stream.h"

namespace tw {

namespace {

// Another program wrote to the track, or put another file in its place,
// since it was read: saving now would throw its work away (the rest of a
// download still being written, another tagger's edit).
Result<void> check_still_as_read(RewriteIo& io, const FileSource& track, const FileStatus& status) {
    const TrackRecord& read = track.record();
    if (status.device != read.device || status.inode != read.inode || status.size != track.size() ||
        status.size != read.size || status.modified_ns != read.modified_ns || status.changed_ns != read.changed_ns) {
        return fail(ErrorKind::track_changed, kTrackChanged);
    }
    auto there = io.status_of_path(track.path());
    if (!there) return fail(ErrorKind::track_changed, kTrackChanged);
    if (there->device != status.device || there->inode != status.inode) {
        return fail(ErrorKind::track_changed, kTrackChanged);
    }
    return {};
}

}  // namespace

Result<SaveRoute> commit_image_with(const FileImage& image, const FileSource& track, RewriteIo& io,
                                    const RewriteOptions& options) {
    // A read that failed while the new content was worked out may have been
    // taken for the end of some data by a lenient parser: nothing is saved.
    if (track.read_failure()) return fail(*track.read_failure());
    if (image.unchanged()) return SaveRoute::unchanged;
    const FileStatus status = TW_TRY(io.status(track.fd()));
    TW_CHECK(check_still_as_read(io, track, status));

    const std::vector<PlacedPiece> pieces = place_pieces(image);
    Streamer streamer(io, options.chunk_size);
    const JournalSettings journal{options.move_chunk};
    // A save in place is safe only where the track can bear the mark that
    // names its journal; elsewhere only a rename may replace the track.
    if (!TW_TRY(can_mark_track(io, track))) {
        switch (TW_TRY(replace_by_rename(image, pieces, track, status, streamer))) {
            case ReplaceOutcome::replaced: return SaveRoute::replaced;
            case ReplaceOutcome::cloned: return SaveRoute::cloned;
            case ReplaceOutcome::needs_in_place: return fail(kNoSafeSave);
        }
    }
    if (!options.force_in_place) {
        if (fits_in_place(pieces)) {
            TW_CHECK(patch_in_place(pieces, image, track, status, streamer, journal));
            return SaveRoute::patched;
        }
        switch (TW_TRY(replace_by_rename(image, pieces, track, status, streamer))) {
            case ReplaceOutcome::replaced: return SaveRoute::replaced;
            case ReplaceOutcome::cloned: return SaveRoute::cloned;
            case ReplaceOutcome::needs_in_place: break;
        }
    }
    TW_CHECK(rewrite_in_place(image, pieces, track, status, streamer, journal));
    return SaveRoute::in_place;
}

Result<void> commit_image(const FileImage& image, const FileSource& track) {
    TW_CHECK(commit_image_with(image, track, system_rewrite_io()));
    return {};
}

Result<void> refuse_if_written_elsewhere(const FileSource& track) {
    return refuse_if_written_elsewhere(system_rewrite_io(), track.fd());
}

Result<bool> finish_interrupted_save(const FileSource& track) {
    return finish_interrupted_save(track, system_rewrite_io());
}

Result<std::optional<std::string>> interrupted_save(const FileSource& track) {
    return interrupted_save(track, system_rewrite_io());
}

}  // namespace tw
