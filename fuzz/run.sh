#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) in the clang build that scripts/sanitize.sh
# tests (scripts/clang-build.sh, ./build-asan) and runs each for SECONDS
# seconds (default 10) on a corpus seeded from the committed fixtures and the
# target's committed inputs in fuzz/corpus/<target>/ (ctest replays both).
#   fuzz/run.sh            # every target, 10 s each
#   SECONDS_PER_TARGET=600 fuzz/run.sh fuzz_id3v2
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ASAN_BUILD_DIR:-$root/build-asan}
seconds=${SECONDS_PER_TARGET:-10}

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for f in "$root"/fuzz/fuzz_*.cpp; do targets+=("$(basename "$f" .cpp)"); done
fi
ASAN_BUILD_DIR=$build "$root/scripts/clang-build.sh" "${targets[@]}" >/dev/null

seeds=$(mktemp -d)
trap 'rm -rf "$seeds"' EXIT
find "$root/tests/fixtures" -type f ! -name '*.md' ! -name '*.sh' -exec cp {} "$seeds/" \;
for t in "${targets[@]}"; do
  corpus="$build/corpus/$t"
  artifacts="$build/artifacts/$t/"
  mkdir -p "$corpus" "$artifacts"
  echo "== $t (${seconds}s)"
  committed=()
  [ -d "$root/fuzz/corpus/$t" ] && committed=("$root/fuzz/corpus/$t")
  status=0
  "$build/bin/$t" -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$artifacts" -print_final_stats=1 "$corpus" "$seeds" "${committed[@]}" >"$build/$t.log" 2>&1 || status=$?
  grep -E '^(stat::number_of_executed_units|stat::peak_rss_mb)|^#[0-9]+ +DONE|ERROR|SUMMARY' "$build/$t.log" || true
  if [ "$status" -ne 0 ]; then
    echo "fuzz target $t failed (status $status); the input is in $artifacts, the log in $build/$t.log" >&2
    exit 1
  fi
done
