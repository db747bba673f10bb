#include "disk/rewrite.h"

#include "disk/rewrite_in_place.h"
#include "disk/rewrite_patch.h"
#include "disk/rewrite_plan.h"
#include "disk/rewrite_replace.h"
#include "disk/rewrite_route.h"
#include "disk/rewrite_stream.h"

namespace tw {

namespace {

// Where the in-place rewrite keeps its staged bytes: beside the track where
// the folder takes a file, else in the system's folder for temporary files.
std::vector<std::string> scratch_folders(RewriteIo& io, const FileSource& track) {
    std::vector<std::string> folders;
    if (auto target = io.resolve(track.path())) folders.push_back(folder_of(*target));
    folders.emplace_back("/tmp");
    return folders;
}

}  // namespace

Result<SaveRoute> commit_image_with(const FileImage& image, const FileSource& track, RewriteIo& io,
                                    const RewriteOptions& options) {
    // A read that failed while the new content was worked out may have been
    // taken for the end of some data by a lenient parser: nothing is saved.
    if (track.read_failure()) return fail(*track.read_failure());
    if (image.unchanged()) return SaveRoute::unchanged;
    // Kept ranges are offsets into the file as it was read.
    const FileStatus status = TW_TRY(io.status(track.fd()));
    if (status.size != track.size()) return fail(ErrorKind::track_changed, kTrackChanged);

    const std::vector<PlacedPiece> pieces = place_pieces(image);
    Streamer streamer(io, options.chunk_size);
    if (!options.force_in_place) {
        if (TW_TRY(patch_in_place(pieces, image.size(), track, streamer))) return SaveRoute::patched;
        switch (TW_TRY(replace_by_rename(image, pieces, track, status, streamer))) {
            case ReplaceOutcome::replaced: return SaveRoute::replaced;
            case ReplaceOutcome::cloned: return SaveRoute::cloned;
            case ReplaceOutcome::needs_in_place: break;
        }
    }
    TW_CHECK(rewrite_in_place(image, pieces, track, scratch_folders(io, track), streamer));
    return SaveRoute::in_place;
}

Result<void> commit_image(const FileImage& image, const FileSource& track) {
    TW_CHECK(commit_image_with(image, track, system_rewrite_io()));
    return {};
}

}  // namespace tw
