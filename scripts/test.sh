#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the normal build and
# every tier of its tests, the macOS check (the tag writer cross-compiled and
# linked for both Mac architectures, the Objective-C++ sources syntax-checked),
# the tiers that exercise the programs' memory under AddressSanitizer and
# UndefinedBehaviorSanitizer, and a short run of every fuzz target (the same
# clang build). Each step prints how long it took.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
step() {
  local name=$1 start=$SECONDS
  shift
  echo "==> $name"
  "$@"
  echo "==> $name: $((SECONDS - start)) s"
}
step "packages" "$root/scripts/install-deps.sh"
step "build" "$root/scripts/build.sh"
step "tests" ctest --test-dir "${BUILD_DIR:-$root/build}" --output-on-failure -j"$(nproc)"
step "macOS check" "$root/scripts/macos-check.sh"
step "sanitizers" "$root/scripts/sanitize.sh"
step "fuzzers" env SECONDS_PER_TARGET="${FUZZ_SECONDS:-10}" "$root/fuzz/run.sh"
echo "==> all: $SECONDS s"
