#!/usr/bin/env bash
# Configures and builds into ./build (or $BUILD_DIR). Each target's sources
# are compiled a few at a time as one unit (a third less CPU for a full build;
# the unit tests keep one unit per file); -DCMAKE_UNITY_BUILD=OFF as an
# argument compiles every source on its own.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_UNITY_BUILD=ON "$@" >/dev/null
cmake --build "$build" -j"$(nproc)"
