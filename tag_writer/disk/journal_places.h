#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/result.h"
#include "disk/rewrite_io.h"

namespace tw {

// Where a track's journals live, and which names may be one.
//
// Beside the track where its folder takes new files (".corvid-journal-D-I-R"),
// else in this user's state folder ($XDG_STATE_HOME, or ~/.local/state, then
// "corvid-tag-writer"; "journal-D-I-R"). D and I are the track's device and
// inode numbers, R six random letters: a fresh name for every save, so that
// no file put in the way in advance blocks one. The save mark on the track
// (save_mark.h) names the journal, so every run of every user finds it.

// A journal file this run made and has open; closed when it goes.
class JournalFile {
public:
    JournalFile(RewriteIo& io, int fd, std::string path) : io_(io), fd_(fd), path_(std::move(path)) {}
    JournalFile(JournalFile&& other) noexcept;
    JournalFile(const JournalFile&) = delete;
    JournalFile& operator=(const JournalFile&) = delete;
    JournalFile& operator=(JournalFile&&) = delete;
    ~JournalFile();
    int fd() const { return fd_; }
    const std::string& path() const { return path_; }

private:
    RewriteIo& io_;
    int fd_;
    std::string path_;
};

// Creates a journal for the track file at `target` (links followed), whose
// status is `track`: beside it, else in the state folder. Only its writer may
// write it; it may be read by whoever may read the track, so that any user
// who may write the track can finish the save.
Result<JournalFile> create_journal(RewriteIo& io, const std::string& target, const FileStatus& track);

// Whether `path` has the name of a journal of the track with this status;
// the folder is not looked at (a track with hard links in several folders
// has its journal beside any of them).
bool is_journal_path_of(const std::string& path, const FileStatus& track);

// Removes the journals of the track at `target` left in its folder
// (`names`: the folder's names that hold ".corvid-") by runs killed before
// they marked the track, or whose removal failed; called only while the
// track bears no mark, so none of them is needed. Only this user's own
// files: no other run can be using one while this run holds the track's lock.
void remove_orphan_journals(RewriteIo& io, const std::string& target, const std::vector<std::string>& names,
                            const FileStatus& track);

// A journal that an earlier version of this program left at its fixed name
// (".corvid-journal-D-I" beside the track, "journal-D-I" in the state
// folder), which no mark names and no digest checks: never carried out, but
// the track may be half-saved, so it is reported rather than passed over.
// Only a regular file that this user, root or the track's owner owns counts,
// as that version wrote them.
std::optional<std::string> earlier_versions_journal(const std::string& target, const FileStatus& track);

}  // namespace tw
