// What one whole run of a command costs on a small track, as the host sees it
// apart from starting the process: open the track, hold it against other runs,
// read the tag, and commit a same-length change (the genre flips between two
// names of equal length, so every save is a patch in place). This is the case
// where any fixed cost of opening and guarding the track weighs most.
//
// The tracks are copies of the test fixtures, made in CORVID_BENCH_DIR
// (default /tmp).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <string>

#include "commands/arguments.h"
#include "commands/commands.h"
#include "disk/file_source.h"

namespace tw {
namespace {

std::string bench_track(const char* fixture) {
    const char* dir = std::getenv("CORVID_BENCH_DIR");
    const std::filesystem::path source = std::filesystem::path(CORVID_FIXTURES_DIR) / fixture;
    const std::filesystem::path track =
        std::filesystem::path(dir != nullptr ? dir : "/tmp") / ("corvid-bench-edit" + source.extension().string());
    std::filesystem::copy_file(source, track, std::filesystem::copy_options::overwrite_existing);
    return track.string();
}

void same_length_genre(benchmark::State& state, const char* fixture) {
    const std::string track = bench_track(fixture);
    const std::array<const char*, 2> genres = {"Rock", "Jazz"};
    std::size_t round = 0;
    for (auto _ : state) {
        const std::array<const char*, 4> argv = {"corvid-tag-writer", "set-genre", track.c_str(), genres[round++ % 2]};
        auto result = run_command(Arguments(std::span<const char* const>(argv)));
        if (!result) {
            state.SkipWithError(result.error().render().c_str());
            break;
        }
        benchmark::DoNotOptimize(result);
    }
    ::unlink(track.c_str());
}

// Opening the track alone, without and with the lock that makes runs take
// turns: the difference is all the lock adds to a run, measured in one binary
// under one load.
void open_track(benchmark::State& state, bool locked) {
    const std::string track = bench_track("mpeg/id3v24.mp3");
    for (auto _ : state) {
        auto source = locked ? FileSource::open_locked(track, FileSource::Mode::read_write)
                             : FileSource::open(track, FileSource::Mode::read_write);
        if (!source) {
            state.SkipWithError(source.error().render().c_str());
            break;
        }
        benchmark::DoNotOptimize(source->size());
    }
    ::unlink(track.c_str());
}

void register_edits() {
    benchmark::RegisterBenchmark("edit/open_track/plain", [](benchmark::State& s) {
        open_track(s, false);
    })->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("edit/open_track/locked", [](benchmark::State& s) {
        open_track(s, true);
    })->Unit(benchmark::kMicrosecond);
    const std::pair<const char*, const char*> tracks[] = {{"mp3", "mpeg/id3v24.mp3"},
                                                          {"flac", "flac_ogg/tagged.flac"},
                                                          {"m4a", "mp4/tagged_faststart.m4a"},
                                                          {"ogg", "flac_ogg/vorbis.ogg"},
                                                          {"wv", "chunks/tagged.wv"}};
    for (const auto& [name, fixture] : tracks) {
        benchmark::RegisterBenchmark((std::string("edit/set_genre_same_length/") + name).c_str(),
                                     [fixture = fixture](benchmark::State& s) { same_length_genre(s, fixture); })
            ->Unit(benchmark::kMicrosecond)
            ->UseRealTime();
    }
}

// Registered before main runs, beside the save benchmarks.
const bool registered = (register_edits(), true);

}  // namespace
}  // namespace tw
