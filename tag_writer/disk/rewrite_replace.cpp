#include "disk/rewrite_replace.h"

#include <cerrno>
#include <optional>

#include "core/messages.h"
#include "disk/rewrite_temp.h"
#include "disk/save_mark.h"

namespace tw {

namespace {

// The errors that say the system will not let this process do it, as
// opposed to a failing disk.
bool is_refusal(const Error& error) {
    return is_os_error(error, EPERM) || is_os_error(error, EACCES) || is_os_error(error, ENOTSUP) ||
           is_os_error(error, EOPNOTSUPP);
}

// A refusal sends the save the in-place way; anything else ends it.
Result<ReplaceOutcome> refused_or_failed(const Error& error) {
    if (is_refusal(error)) return ReplaceOutcome::needs_in_place;
    return fail(error);
}

// A clone pays when most of the new file is the old file left where it was
// (a tag rewritten after the audio, say): only the rest is written.
bool worth_cloning(const std::vector<PlacedPiece>& pieces, std::uint64_t new_size) {
    std::uint64_t staying = 0;
    for (const auto& piece : pieces) {
        if (piece.stays()) staying += piece.length;
    }
    return staying > 0 && staying >= new_size / 2;
}

// Writes the pieces into a new file: `cloned` files hold the old bytes
// already, so only what differs from them is written.
Result<void> fill(const FileImage& image, const std::vector<PlacedPiece>& pieces, std::uint64_t new_size,
                  const FileSource& track, int to, bool cloned, Streamer& streamer) {
    const Destination destination = cloned ? Destination::old_bytes : Destination::zeros;
    // A new file takes its length first, so holes of the track stay holes.
    if (!cloned) TW_CHECK(streamer.io().truncate(to, new_size));
    for (const auto& piece : pieces) {
        switch (piece.kind) {
            case PlacedPiece::Kind::kept:
                if (cloned && piece.stays()) break;
                TW_CHECK(streamer.copy(track.fd(), piece.source, to, piece.at, piece.length, destination));
                break;
            case PlacedPiece::Kind::made: TW_CHECK(streamer.write(to, *piece.bytes, piece.at)); break;
            case PlacedPiece::Kind::derived:
                TW_CHECK(
                    streamer.copy_derived(*piece.derived, image.original(), piece.source, piece.length, to, piece.at));
                break;
        }
    }
    if (cloned && new_size < track.size()) TW_CHECK(streamer.io().truncate(to, new_size));
    return {};
}

// Copies the extended attributes that the new file does not already have
// with the same value (a security label given by the folder, say).
Result<void> copy_attributes(RewriteIo& io, int from, int to) {
    for (const auto& name : TW_TRY(io.xattr_names(from))) {
        if (name == kSaveMarkAttribute) continue;  // a save's own, never carried over
        auto value = TW_TRY(io.xattr_get(from, name));
        if (!value) continue;  // removed meanwhile
        auto present = TW_TRY(io.xattr_get(to, name));
        if (present && *present == *value) continue;
        TW_CHECK(io.xattr_set(to, name, *value));
    }
    return io.copy_platform_metadata(from, to);
}

}  // namespace

Result<ReplaceOutcome> replace_by_rename(const FileImage& image, const std::vector<PlacedPiece>& pieces,
                                         const FileSource& track, const FileStatus& status, Streamer& streamer) {
    RewriteIo& io = streamer.io();
    if (status.links > 1) return ReplaceOutcome::needs_in_place;
    // The file itself, not a link to it: the link stays and points at the new file.
    const std::string target = TW_TRY(io.resolve(track.path()));
    const FileStatus there = TW_TRY(io.status_of_path(target));
    if (there.device != status.device || there.inode != status.inode) {
        return ReplaceOutcome::needs_in_place;  // the name no longer leads to the file read: keep to that file
    }
    const std::string folder = folder_of(target);
    if (!io.can_write_folder(folder)) return ReplaceOutcome::needs_in_place;

    std::uint64_t new_size = 0;
    for (const auto& piece : pieces) new_size = piece.at + piece.length;
    const bool clone = worth_cloning(pieces, new_size);

    std::optional<TempFile> temp;
    bool cloned = false;
    if (clone && kClonesByPath) {
        auto made = TempFile::clone_by_path(io, target);
        if (!made) return refused_or_failed(made.error());
        if (*made) {
            temp.emplace(std::move(**made));
            cloned = true;
        }
    }
    if (!temp) {
        auto made = TempFile::create(io, target);
        if (!made) return refused_or_failed(made.error());
        temp.emplace(std::move(*made));
    }

    // The owner first: when it cannot be given, nothing more is spent here.
    const FileStatus fresh = TW_TRY(io.status(temp->fd()));
    if (fresh.owner != status.owner || fresh.group != status.group) {
        auto owned = io.set_owner(temp->fd(), status.owner, status.group);
        if (!owned) return refused_or_failed(owned.error());
    }
    if (clone && !kClonesByPath) cloned = TW_TRY(io.clone_file(track.fd(), temp->fd()));

    TW_CHECK(fill(image, pieces, new_size, track, temp->fd(), cloned, streamer));

    // Attributes and mode bits after the data: writing to a file clears its
    // set-id bits and file capabilities.
    if (auto copied = copy_attributes(io, track.fd(), temp->fd()); !copied) {
        return refused_or_failed(copied.error());
    }
    TW_CHECK(io.set_mode(temp->fd(), status.mode));
    TW_CHECK(io.sync(temp->fd()));
    // The last moment the old track can still stay: a read of it that failed
    // on the way (and was not passed up), or another program's write to it
    // since it was read, ends the save here, before that write is lost.
    if (track.read_failure()) return fail(*track.read_failure());
    const FileStatus now = TW_TRY(io.status(track.fd()));
    if (now.size != status.size || now.modified_ns != status.modified_ns || now.changed_ns != status.changed_ns) {
        return fail(ErrorKind::track_changed, kTrackChanged);
    }
    if (auto published = temp->publish(target); !published) {
        return refused_or_failed(published.error());
    }
    // The rename has made the new file the track; a folder that cannot be
    // flushed now leaves, after a crash, the old track or the new one, both
    // whole. The save is done either way.
    (void)io.sync_folder(folder);
    return cloned ? ReplaceOutcome::cloned : ReplaceOutcome::replaced;
}

}  // namespace tw
