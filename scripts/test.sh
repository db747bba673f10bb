#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the normal build,
# the macOS check (the tag writer cross-compiled and linked for both Mac
# architectures, the Objective-C++ sources syntax-checked), the same suite
# under AddressSanitizer and UndefinedBehaviorSanitizer, and a short run of
# every fuzz target.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
ctest --test-dir "${BUILD_DIR:-$root/build}" --output-on-failure -j"$(nproc)"
"$root/scripts/macos-check.sh"
"$root/scripts/sanitize.sh"
SECONDS_PER_TARGET=${FUZZ_SECONDS:-10} "$root/fuzz/run.sh"
