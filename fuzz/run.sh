#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) and runs each for SECONDS seconds (default 10)
# on a corpus seeded from the committed fixtures and the target's committed
# inputs in fuzz/corpus/<target>/ (ctest replays both in the normal build).
#   fuzz/run.sh            # every target, 10 s each
#   SECONDS_PER_TARGET=600 fuzz/run.sh fuzz_id3v2
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${FUZZ_BUILD_DIR:-$root/build-fuzz}
seconds=${SECONDS_PER_TARGET:-10}
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DCORVID_BUILD_FUZZERS=ON -DCORVID_BUILD_TESTS=OFF -DCORVID_BUILD_FOLDER_PICKER=OFF \
  -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined,fuzzer-no-link -fno-sanitize-recover=all -fno-omit-frame-pointer" >/dev/null
cmake --build "$build" -j"$(nproc)" >/dev/null

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for f in "$root"/fuzz/fuzz_*.cpp; do targets+=("$(basename "$f" .cpp)"); done
fi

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
