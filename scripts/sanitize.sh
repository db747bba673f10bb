#!/usr/bin/env bash
# Builds with clang, AddressSanitizer and UndefinedBehaviorSanitizer into
# ./build-asan (scripts/clang-build.sh, which builds the fuzz targets too) and
# runs there the tests that exercise the programs' memory: the unit tests, the
# fuzz replays, the end-to-end runs of the writer and the folder picker's
# tests. The readers' cross-checks and the package tests run in the normal
# build only: an instrumented writer writes the bytes the normal one writes.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ASAN_BUILD_DIR:-$root/build-asan}
"$root/scripts/clang-build.sh"
# The damaged copies of the fixtures: a third of them here (the fuzz targets
# search damaged inputs under the same sanitizers, in process and far faster).
# Likewise the fault sweep fails only the first, middle and last call of each
# kind, and the runs started together take 2 rounds and 20 pairs: every failure
# and locking path is still walked under the sanitizers, and the normal build
# runs them all.
export CORVID_MUTATIONS=${CORVID_MUTATIONS:-8}
export CORVID_SWEEP_CALLS=${CORVID_SWEEP_CALLS:-ends}
export CORVID_CONTENTION_ROUNDS=${CORVID_CONTENTION_ROUNDS:-2}
export CORVID_CONTENTION_TRIALS=${CORVID_CONTENTION_TRIALS:-20}
ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1} \
UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1} \
  ctest --test-dir "$build" --output-on-failure -j"$(nproc)" -L '^(unit|fuzz_replay|e2e\.writer|picker)$'
