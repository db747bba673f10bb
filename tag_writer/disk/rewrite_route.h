#pragma once

#include <cstddef>

#include "core/result.h"
#include "disk/file_image.h"
#include "disk/file_source.h"
#include "disk/rewrite_io.h"

namespace tw {

// How a save reached the disk.
enum class SaveRoute {
    unchanged,  // nothing differed: nothing written
    patched,    // every kept range stays: the differing bytes (and the length) written in place
    replaced,   // a new file streamed beside the track and renamed over it
    cloned,     // the same, starting from a clone of the track
    in_place,   // rewritten in place, bytes moved within the track
};

struct RewriteOptions {
    // The largest buffer a copy or a move reads into.
    std::size_t chunk_size = std::size_t{1} << 20;
    // Skips the patch and the rename: for tests of the in-place rewrite.
    bool force_in_place = false;
    // The length of one step of a move in place (disk/journal.h).
    std::uint64_t move_chunk = std::uint64_t{16} << 20;
};

// commit_image (disk/rewrite.h) with the system calls and the settings given.
Result<SaveRoute> commit_image_with(const FileImage& image, const FileSource& track, RewriteIo& io,
                                    const RewriteOptions& options = {});

}  // namespace tw
