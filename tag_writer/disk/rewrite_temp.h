#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "disk/rewrite_io.h"

namespace tw {

// A file this save makes beside the track, or to stage bytes in. Where the
// system allows it the file has no name until it is published, so that a
// save killed half-way leaves nothing behind; a named one is removed when
// the TempFile goes away without being published.
class TempFile {
public:
    // A new empty file in the folder of `target`, to be renamed over it later.
    static Result<TempFile> create(RewriteIo& io, const std::string& target);
    // A clone of `target` made by path (macOS clonefile); nullopt where the
    // file system cannot clone.
    static Result<std::optional<TempFile>> clone_by_path(RewriteIo& io, const std::string& target);
    // A nameless file to stage bytes in, in the first of `folders` that takes one.
    static Result<TempFile> scratch(RewriteIo& io, const std::vector<std::string>& folders);

    TempFile(TempFile&& other) noexcept;
    TempFile& operator=(TempFile&&) = delete;
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    ~TempFile();

    int fd() const { return fd_; }
    // Gives the file the name of `target`, replacing the file there in one step.
    Result<void> publish(const std::string& target);

private:
    static Result<TempFile> create_named(RewriteIo& io, const std::string& target);
    TempFile(RewriteIo& io, int fd, std::string name) : io_(&io), fd_(fd), name_(std::move(name)) {}

    RewriteIo* io_;
    int fd_ = -1;
    std::string name_;  // empty while the file has no name
};

// What the name of every temporary file of a save holds, so that a folder's
// are found without taking in the names of all its tracks.
inline constexpr std::string_view kTempNameMark = ".corvid-";

// True when `name` (a name in the folder of `target`) is one that a save of
// `target` gives its new file before the rename: left behind only by a run
// that was killed between the two, since a run removes it otherwise.
bool is_temp_name_of(const std::string& name, const std::string& target);

// Six random letters or digits, fresh for each name a save gives a file it
// makes beside a track, and whether `name` is `prefix` followed by such.
std::string random_name_suffix();
bool has_random_suffix(std::string_view name, std::string_view prefix);

// Removes the new files of saves of `target` killed between naming them and
// renaming them over the track (`names`: the names in its folder that hold
// kTempNameMark); only this user's own. Every save of the track holds its
// lock, as the caller does now: such a file is no other run's work in progress.
void remove_stray_temp_files(RewriteIo& io, const std::string& target, const std::vector<std::string>& names);

// Whether the system clones whole files by path (clonefile) rather than
// into an open file (FICLONE).
#if defined(__APPLE__)
inline constexpr bool kClonesByPath = true;
#else
inline constexpr bool kClonesByPath = false;
#endif

}  // namespace tw
