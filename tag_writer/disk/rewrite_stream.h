#pragma once

#include <cstdint>

#include "core/byte_source.h"
#include "core/sha256.h"
#include "disk/file_image.h"
#include "disk/rewrite_io.h"

namespace tw {

// What the destination of a copy holds where the source has a hole: zeros
// already (a new file grown to its length), or old bytes that must become
// zeros (a clone, or the track itself).
enum class Destination { zeros, old_bytes };

// The part of an in-place move already carried out: `length` bytes taken
// from `source` now stand at `target`.
struct MoveProgress {
    std::uint64_t source = 0;
    std::uint64_t target = 0;
    std::uint64_t length = 0;
    // A chunk failed half-written over its own source, and its bytes could
    // not be put back: moving back cannot restore the old content.
    bool source_lost = false;
};

// Moves bytes between and within files in bounded chunks: no call reads or
// writes more than `chunk` bytes through user memory, whatever the size of
// the file (kernel copies and made pieces, which are in memory already, aside).
// Holes stay holes where the file system tracks them.
class Streamer {
public:
    Streamer(RewriteIo& io, std::size_t chunk);

    RewriteIo& io() { return io_; }
    std::size_t chunk() const { return chunk_; }

    Result<void> write(int fd, const Bytes& bytes, std::uint64_t at);
    // Copies between two different files.
    Result<void> copy(int from, std::uint64_t from_offset, int to, std::uint64_t to_offset, std::uint64_t n,
                      Destination destination);
    // Writes bytes [offset, offset + n) of a derived range.
    Result<void> copy_derived(const DerivedRange& range, const ByteSource& original, std::uint64_t offset,
                              std::uint64_t n, int to, std::uint64_t to_offset);
    // Moves n bytes within one file from `from` to `to`; the ranges may
    // overlap. Copies front to back when moving towards the start and back
    // to front when moving towards the end, so that no byte is overwritten
    // before it has been read. `progress` tells, after a failure, what was
    // moved.
    Result<void> move(int fd, std::uint64_t from, std::uint64_t to, std::uint64_t n, MoveProgress& progress);
    // Feeds n bytes of `fd` from `offset` to `hash`; fails with `short_text`
    // where the file ends first. With `to` >= 0 the same bytes are written
    // there too, from the very buffer that was hashed: what lands is what
    // the digest covers, whatever happens to `fd` meanwhile.
    Result<void> hash(int fd, std::uint64_t offset, std::uint64_t n, Sha256& hash, const char* short_text, int to = -1,
                      std::uint64_t to_offset = 0);
    // Makes a range read as zeros (a hole where possible).
    Result<void> zero(int fd, std::uint64_t at, std::uint64_t n);
    // Writes zeros, so that the blocks are really there.
    Result<void> write_zeros(int fd, std::uint64_t at, std::uint64_t n);

private:
    Bytes& buffer();
    Result<void> copy_data(int from, std::uint64_t from_offset, int to, std::uint64_t to_offset, std::uint64_t n);
    Result<void> move_chunk(int fd, std::uint64_t from, std::uint64_t to, std::uint64_t n, MoveProgress& progress);
    Result<void> move_forward(int fd, std::uint64_t from, std::uint64_t to, std::uint64_t n, MoveProgress& progress);
    Result<void> move_backward(int fd, std::uint64_t from, std::uint64_t to, std::uint64_t n, MoveProgress& progress);

    RewriteIo& io_;
    std::size_t chunk_;
    Bytes buffer_;
    bool kernel_copy_ = true;
    bool punch_ = true;
};

}  // namespace tw
