#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/byte_source.h"
#include "core/result.h"

namespace tw {

// What every handle that one run opens on one track shares: the file they
// must all name, and the first read of it that failed. A lenient parser may
// take a failed read for "no more data here"; the save asks this record
// before it commits, so a failing disk never becomes a shortened track.
// The size and times are those of the file when it was opened and locked,
// so that a save can tell whether another program wrote to it meanwhile.
struct TrackRecord {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modified_ns = 0;
    std::int64_t changed_ns = 0;
    std::optional<Error> read_failure;
};

// An open file descriptor, read with pread. Owns the descriptor and closes it.
class FileSource final : public ByteSource {
public:
    enum class Mode { read_only, read_write };

    // Opens without creating or truncating, and without waiting: a FIFO, a
    // device or a socket is refused before it is opened, a directory with
    // the system's EISDIR. The error is the bare operating-system error ("No
    // such file or directory (os error 2)") or kNotRegularFile.
    static Result<FileSource> open(const std::string& path, Mode mode);

    // How a handle holds the track: an edit alone; a read beside other reads
    // but never beside an edit, so that it sees no save half-done.
    enum class Lock { exclusive, shared };

    // open(), then an advisory lock on the file, held until this handle
    // closes, so that runs of this program on one track take turns.
    // Waits up to kLockWait for a run that holds it; when that run replaced
    // the track meanwhile, the new file is opened and locked instead.
    static Result<FileSource> open_locked(const std::string& path, Mode mode, Lock lock = Lock::exclusive);

    // Opens the track again by its path; fails with kTrackChangedWhileRead when the
    // path no longer names this handle's file. Both share one TrackRecord.
    Result<FileSource> open_again(Mode mode) const;

    FileSource(FileSource&& other) noexcept;
    FileSource& operator=(FileSource&& other) noexcept;
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;
    ~FileSource() override;

    std::uint64_t size() const override { return size_; }
    // A failure, and a file that ends before `size()`, are recorded in the
    // track's record as well as returned.
    Result<Bytes> read_at(std::uint64_t offset, std::size_t n) const override;
    int fd() const { return fd_; }
    bool writable() const { return mode_ == Mode::read_write; }
    const std::string& path() const { return path_; }
    const TrackRecord& record() const { return *record_; }

    // Takes the file's size and times again, after this run changed it on
    // purpose (an interrupted save finished) and before it is read.
    Result<void> refresh();

    // The first read of this track that failed, by this handle or by one
    // opened with open_again.
    const std::optional<Error>& read_failure() const { return record_->read_failure; }

private:
    FileSource(int fd, Mode mode, std::uint64_t size, std::string path, std::shared_ptr<TrackRecord> record)
        : fd_(fd), mode_(mode), size_(size), path_(std::move(path)), record_(std::move(record)) {}
    int fd_ = -1;
    Mode mode_ = Mode::read_only;
    std::uint64_t size_ = 0;
    std::string path_;
    std::shared_ptr<TrackRecord> record_;
};

// How long a run waits for another run on the same track to finish.
inline constexpr std::chrono::milliseconds kLockWait{5000};
// "Timed out waiting for another edit of PATH to finish"
Error lock_timed_out(const std::string& path);

}  // namespace tw
