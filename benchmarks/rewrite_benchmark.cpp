// What a save costs, by the way it reaches the disk: a same-length patch, a
// tag grown at the front (the audio moves: a new file, or in place), and a
// tag rewritten after the audio (a clone of the track where the file system
// can make one, else a copy). On tracks of 2 MiB and 300 MiB, and on a sparse
// 2 GiB one (1 MiB of data at each end), so that what does not depend on the
// size shows.
// Counters: bytes written through write calls, bytes copied in the kernel,
// bytes of page cache the save dirtied (/proc/self/io write_bytes, counted
// per folio, so a 20-byte patch may count a whole large folio), whether a clone
// was made, and the peak resident memory. `cp` plus `sync` of the same track
// is measured alongside: the least a durable save that moves the audio costs.
//
// CORVID_BENCH_DIR chooses the folder (default /tmp), so a run on a
// loop-mounted XFS with reflinks shows the clone.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "disk/file_image.h"
#include "disk/rewrite_io.h"
#include "disk/rewrite_route.h"

namespace tw {
namespace {

constexpr std::uint64_t kMiB = 1 << 20;

// Counts what the save writes; can refuse clones to show the copy instead.
class CountingIo final : public ForwardingRewriteIo {
public:
    explicit CountingIo(bool allow_clone) : ForwardingRewriteIo(system_rewrite_io()), allow_clone_(allow_clone) {}
    std::uint64_t written = 0;
    std::uint64_t copied = 0;
    std::uint64_t clones = 0;

    Result<void> write(int fd, const std::uint8_t* data, std::size_t n, std::uint64_t offset) override {
        written += n;
        return inner_.write(fd, data, n, offset);
    }
    Result<std::optional<std::uint64_t>> copy(int from, std::uint64_t from_offset, int to, std::uint64_t to_offset,
                                              std::uint64_t n) override {
        auto done = TW_TRY(inner_.copy(from, from_offset, to, to_offset, n));
        if (done) copied += *done;
        return done;
    }
    Result<bool> clone_file(int from, int to) override {
        if (!allow_clone_) return false;
        bool cloned = TW_TRY(inner_.clone_file(from, to));
        clones += cloned ? 1 : 0;
        return cloned;
    }

private:
    bool allow_clone_;
};

std::string bench_dir() {
    const char* dir = std::getenv("CORVID_BENCH_DIR");
    return dir != nullptr ? dir : "/tmp";
}

// Bytes of page cache this process has dirtied so far.
std::uint64_t io_write_bytes() {
    std::ifstream in("/proc/self/io");
    std::string key;
    std::uint64_t value = 0;
    while (in >> key >> value) {
        if (key == "write_bytes:") return value;
    }
    return 0;
}

double peak_rss_bytes() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) * 1024.0;
}

Bytes filler(std::size_t n, std::uint8_t seed) {
    Bytes out(n);
    for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<std::uint8_t>(i * 31 + seed);
    return out;
}

// A track of `size` bytes, written afresh before each save: all data, or for
// a sparse one 1 MiB of data at each end and a hole between.
void make_track(const std::string& path, std::uint64_t size, bool sparse) {
    ::unlink(path.c_str());
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || ::ftruncate(fd, static_cast<off_t>(size)) != 0) std::abort();
    const std::uint64_t block = std::min<std::uint64_t>(size / 2, kMiB);
    for (std::uint64_t at = 0; at < size; at += block) {
        if (sparse && at != 0 && at + block < size) continue;
        Bytes data = filler(static_cast<std::size_t>(std::min(block, size - at)), static_cast<std::uint8_t>(at >> 20));
        if (::pwrite(fd, data.data(), data.size(), static_cast<off_t>(at)) != static_cast<ssize_t>(data.size()))
            std::abort();
    }
    ::fsync(fd);
    ::close(fd);
}

enum class Edit { same_length_patch, grow_front, grow_front_in_place, tag_at_end_clone, tag_at_end_copy };

Result<void> apply(FileImage& image, Edit edit) {
    switch (edit) {
        case Edit::same_length_patch: return image.splice(10, 20, filler(20, 9));
        case Edit::grow_front:
        case Edit::grow_front_in_place: return image.splice(0, 1000, filler(3000, 7));
        case Edit::tag_at_end_clone:
        case Edit::tag_at_end_copy: return image.splice(image.size() - 128, 128, filler(3000, 5));
    }
    return {};
}

void save(benchmark::State& state, Edit edit, std::uint64_t size, bool sparse) {
    const std::string path = bench_dir() + "/corvid-bench-track.mp3";
    std::uint64_t written = 0, copied = 0, clones = 0, dirtied = 0;
    for (auto _ : state) {
        state.PauseTiming();
        make_track(path, size, sparse);
        state.ResumeTiming();
        const std::uint64_t disk_before = io_write_bytes();
        CountingIo io(edit != Edit::tag_at_end_copy);
        auto track = FileSource::open(path, FileSource::Mode::read_write);
        if (!track) {
            state.SkipWithError(track.error().render().c_str());
            break;
        }
        FileImage image(*track);
        if (!apply(image, edit)) std::abort();
        RewriteOptions options;
        options.force_in_place = edit == Edit::grow_front_in_place;
        auto route = commit_image_with(image, *track, io, options);
        if (!route) {
            state.SkipWithError(route.error().render().c_str());
            break;
        }
        dirtied += io_write_bytes() - disk_before;
        written += io.written;
        copied += io.copied;
        clones += io.clones;
    }
    ::unlink(path.c_str());
    const auto per = [&](std::uint64_t total) {
        return benchmark::Counter(static_cast<double>(total), benchmark::Counter::kAvgIterations);
    };
    state.counters["written"] = per(written);
    state.counters["copied"] = per(copied);
    state.counters["dirtied"] = per(dirtied);
    state.counters["cloned"] = per(clones);
    state.counters["peak_rss"] = peak_rss_bytes();
}

// The reference: a plain copy of the track, flushed.
void copy_and_sync(benchmark::State& state, std::uint64_t size, bool sparse) {
    const std::string path = bench_dir() + "/corvid-bench-track.mp3";
    const std::string copy = bench_dir() + "/corvid-bench-copy.mp3";
    for (auto _ : state) {
        state.PauseTiming();
        make_track(path, size, sparse);
        ::unlink(copy.c_str());
        state.ResumeTiming();
        const std::string command = "cp --reflink=never '" + path + "' '" + copy + "' && sync '" + copy + "'";
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("cp failed");
            break;
        }
    }
    ::unlink(path.c_str());
    ::unlink(copy.c_str());
}

struct Shape {
    const char* name;
    std::uint64_t size;
    bool sparse;
};

void register_all() {
    const Shape shapes[] = {
        {"2MiB", 2 * kMiB, false}, {"300MiB", 300 * kMiB, false}, {"2GiB_sparse", 2048 * kMiB, true}};
    const std::pair<const char*, Edit> edits[] = {
        {"same_length_patch", Edit::same_length_patch},     {"grow_front", Edit::grow_front},
        {"grow_front_in_place", Edit::grow_front_in_place}, {"tag_at_end_clone", Edit::tag_at_end_clone},
        {"tag_at_end_copy", Edit::tag_at_end_copy},
    };
    for (const Shape& shape : shapes) {
        for (const auto& [edit_name, edit] : edits) {
            benchmark::RegisterBenchmark(
                (std::string("save/") + edit_name + "/" + shape.name).c_str(),
                [edit = edit, shape](benchmark::State& s) { save(s, edit, shape.size, shape.sparse); })
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
        }
        benchmark::RegisterBenchmark((std::string("reference/cp_and_sync/") + shape.name).c_str(),
                                     [shape](benchmark::State& s) { copy_and_sync(s, shape.size, shape.sparse); })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
}

}  // namespace
}  // namespace tw

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    tw::register_all();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
