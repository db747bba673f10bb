#include "disk/rewrite_stream.h"

#include <algorithm>
#include <cerrno>

#include "core/messages.h"
#include "disk/rewrite_plan.h"

namespace tw {

Streamer::Streamer(RewriteIo& io, std::size_t chunk) : io_(io), chunk_(std::max<std::size_t>(chunk, 1)) {}

Bytes& Streamer::buffer() {
    if (buffer_.size() != chunk_) buffer_.assign(chunk_, 0);
    return buffer_;
}

Result<void> Streamer::write(int fd, const Bytes& bytes, std::uint64_t at) {
    return io_.write(fd, bytes.data(), bytes.size(), at);
}

Result<void> Streamer::copy_data(int from, std::uint64_t from_offset, int to, std::uint64_t to_offset,
                                 std::uint64_t n) {
    while (n > 0 && kernel_copy_) {
        auto copied = TW_TRY(io_.copy(from, from_offset, to, to_offset, n));
        if (!copied) {
            kernel_copy_ = false;  // not between these files: read and write from here on
            break;
        }
        if (*copied == 0) return fail(ErrorKind::track_changed, kTrackChanged);  // the source ended early
        std::uint64_t done = std::min(*copied, n);
        from_offset += done;
        to_offset += done;
        n -= done;
    }
    // The buffer is taken only when the kernel could not copy it all: a
    // save of a small tag never pays for it.
    if (n == 0) return {};
    Bytes& chunk = buffer();
    while (n > 0) {
        std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(n, chunk.size()));
        std::size_t got = TW_TRY(io_.read(from, chunk.data(), want, from_offset));
        if (got != want) return fail(ErrorKind::track_changed, kTrackChanged);
        TW_CHECK(io_.write(to, chunk.data(), got, to_offset));
        from_offset += got;
        to_offset += got;
        n -= got;
    }
    return {};
}

Result<void> Streamer::hash(int fd, std::uint64_t offset, std::uint64_t n, Sha256& hash, const char* short_text, int to,
                            std::uint64_t to_offset) {
    // A journal is mostly a few hundred bytes: the shared buffer (zeroed at
    // its full size when first taken) only for more than it holds.
    Bytes small;
    if (n < chunk_) small.resize(static_cast<std::size_t>(n));
    Bytes& chunk = n < chunk_ ? small : buffer();
    while (n > 0) {
        const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(n, chunk.size()));
        const std::size_t got = TW_TRY(io_.read(fd, chunk.data(), want, offset));
        if (got != want) return fail(short_text);
        hash.update(ByteView(chunk).first(got));
        if (to >= 0) {
            TW_CHECK(io_.write(to, chunk.data(), got, to_offset));
            to_offset += got;
        }
        offset += got;
        n -= got;
    }
    return {};
}

Result<void> Streamer::copy(int from, std::uint64_t from_offset, int to, std::uint64_t to_offset, std::uint64_t n,
                            Destination destination) {
    const std::uint64_t end = from_offset + n;
    std::uint64_t at = from_offset;
    while (at < end) {
        std::uint64_t data = TW_TRY(io_.next_data(from, at, end));
        if (data > at) {
            if (destination == Destination::old_bytes) TW_CHECK(zero(to, to_offset + (at - from_offset), data - at));
            at = data;
            continue;
        }
        std::uint64_t hole = TW_TRY(io_.next_hole(from, at, end));
        if (hole <= at) hole = end;  // cannot happen on a sane file system; copy the rest
        TW_CHECK(copy_data(from, at, to, to_offset + (at - from_offset), hole - at));
        at = hole;
    }
    return {};
}

Result<void> Streamer::copy_derived(const DerivedRange& range, const ByteSource& original, std::uint64_t offset,
                                    std::uint64_t n, int to, std::uint64_t to_offset) {
    while (n > 0) {
        std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(n, chunk_));
        Bytes part = TW_TRY(range.read(original, offset, want));
        if (part.size() != want) return fail(ErrorKind::track_changed, kTrackChanged);
        TW_CHECK(io_.write(to, part.data(), part.size(), to_offset));
        offset += want;
        to_offset += want;
        n -= want;
    }
    return {};
}

Result<void> Streamer::zero(int fd, std::uint64_t at, std::uint64_t n) {
    if (n == 0) return {};
    if (punch_) {
        if (TW_TRY(io_.punch_hole(fd, at, n))) return {};
        punch_ = false;
    }
    return write_zeros(fd, at, n);
}

Result<void> Streamer::write_zeros(int fd, std::uint64_t at, std::uint64_t n) {
    Bytes& chunk = buffer();
    std::fill(chunk.begin(), chunk.end(), std::uint8_t{0});
    while (n > 0) {
        std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(n, chunk.size()));
        TW_CHECK(io_.write(fd, chunk.data(), want, at));
        at += want;
        n -= want;
    }
    return {};
}

// Reads the whole chunk before writing any of it, so a chunk may overlap its
// own destination. A write that fails part-way may have overwritten some of
// the chunk's own source; the chunk is then written back where it came from.
Result<void> Streamer::move_chunk(int fd, std::uint64_t from, std::uint64_t to, std::uint64_t n,
                                  MoveProgress& progress) {
    Bytes& chunk = buffer();
    std::size_t want = static_cast<std::size_t>(n);
    std::size_t got = TW_TRY(io_.read(fd, chunk.data(), want, from));
    if (got != want) return fail(ErrorKind::track_changed, kTrackChanged);
    auto wrote = io_.write(fd, chunk.data(), want, to);
    if (!wrote && (to < from ? to + n > from : from + n > to)) {
        progress.source_lost = !io_.write(fd, chunk.data(), want, from);
    }
    return wrote;
}

Result<void> Streamer::move(int fd, std::uint64_t from, std::uint64_t to, std::uint64_t n, MoveProgress& progress) {
    progress = MoveProgress{from, to, 0};
    if (n == 0 || from == to) return {};
    return to < from ? move_forward(fd, from, to, n, progress) : move_backward(fd, from, to, n, progress);
}

// Towards the start: front to back. A stretch without data becomes zeros at
// the destination in one step; the part of it that overlaps the source is a
// hole of the source itself, so nothing unread is lost.
Result<void> Streamer::move_forward(int fd, std::uint64_t from, std::uint64_t to, std::uint64_t n,
                                    MoveProgress& progress) {
    const std::uint64_t end = from + n;
    std::uint64_t done = 0;
    while (done < n) {
        const std::uint64_t at = from + done;
        std::uint64_t data = TW_TRY(io_.next_data(fd, at, end));
        std::uint64_t step = data > at ? data - at : std::min<std::uint64_t>(chunk_, n - done);
        if (data > at) {
            TW_CHECK(zero(fd, to + done, step));
        } else {
            TW_CHECK(move_chunk(fd, at, to + done, step, progress));
        }
        done += step;
        progress = MoveProgress{from, to, done};
    }
    return {};
}

// Towards the end: back to front, one chunk-sized window at a time. A window
// without data grows (doubling) to the start of its hole and becomes zeros
// at the destination in one step.
Result<void> Streamer::move_backward(int fd, std::uint64_t from, std::uint64_t to, std::uint64_t n,
                                     MoveProgress& progress) {
    std::uint64_t left = n;  // bytes [from, from + left) still to move
    while (left > 0) {
        const std::uint64_t high = from + left;
        std::uint64_t low = high - std::min<std::uint64_t>(chunk_, left);
        if (TW_TRY(io_.next_data(fd, low, high)) >= high) {
            while (low > from) {
                std::uint64_t wider = high - std::min<std::uint64_t>(2 * (high - low), left);
                if (TW_TRY(io_.next_data(fd, wider, high)) < high) break;
                low = wider;
            }
            TW_CHECK(zero(fd, to + (low - from), high - low));
        } else {
            TW_CHECK(move_chunk(fd, low, to + (low - from), high - low, progress));
        }
        left = low - from;
        progress = MoveProgress{from + left, to + left, n - left};
    }
    return {};
}

}  // namespace tw
