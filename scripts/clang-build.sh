#!/usr/bin/env bash
# Configures and builds the clang build into ./build-asan (or $ASAN_BUILD_DIR):
# AddressSanitizer and UndefinedBehaviorSanitizer everywhere, the libFuzzer
# coverage hooks in every object (-fsanitize=fuzzer-no-link: the fuzz targets
# link libFuzzer, the other programs run without it) and the fuzz targets
# themselves; no benchmarks; sources compiled in units as scripts/build.sh
# does. scripts/sanitize.sh runs the tests in it and fuzz/run.sh the fuzz
# targets, so one clang build serves both.
#   scripts/clang-build.sh                 # everything
#   scripts/clang-build.sh fuzz_id3v2 ...  # only these targets
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ASAN_BUILD_DIR:-$root/build-asan}
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_UNITY_BUILD=ON \
  -DCORVID_BUILD_FUZZERS=ON -DCORVID_BUILD_BENCHMARKS=OFF \
  -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined,fuzzer-no-link -fno-sanitize-recover=all -fno-omit-frame-pointer" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
targets=()
for t in "$@"; do targets+=(--target "$t"); done
cmake --build "$build" -j"$(nproc)" "${targets[@]}"
