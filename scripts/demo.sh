#!/usr/bin/env bash
# Installs what is missing, builds the two programs (not the tests or the
# benchmarks), and runs the four commands of the tag writer on a copy of a
# bundled sample track. Each command is printed as it can be pasted into a
# shell, and the copy is kept, so pasting a command prints the same line.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# A build of its own: optimised as the package is (-O2) but without debug
# information, each target's sources compiled as a few large units, so the
# first run compiles in well under half a minute on 8 cores. build/ (which
# the tests use) keeps its own settings.
build=${BUILD_DIR:-$root/build-demo}
step() { printf '\n==> %s\n' "$*"; }

if [ -z "${CORVID_DEMO_SKIP_DEPS:-}" ]; then
  step "Checking the Debian packages the build needs (scripts/install-deps.sh)"
  "$root/scripts/install-deps.sh"
fi

step "Configuring $build"
log=$(mktemp)
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" -DCMAKE_UNITY_BUILD=ON \
  -DCORVID_BUILD_TESTS=OFF -DCORVID_BUILD_BENCHMARKS=OFF >"$log" 2>&1 || { cat "$log" >&2; exit 1; }
rm -f "$log"

targets=(corvid-tag-writer)
grep -q '^CORVID_BUILD_FOLDER_PICKER:BOOL=OFF' "$build/CMakeCache.txt" || targets+=(NightjarFolderPicker)
step "Building ${targets[*]} (the tests and benchmarks are built by scripts/test.sh)"
cmake --build "$build" -j"$(nproc)" --target "${targets[@]}"
writer=$build/bin/corvid-tag-writer

# One word as a shell reads it back: as it is when it holds only characters
# that mean nothing to the shell, else in single quotes.
quote() {
  if [[ $1 =~ ^[A-Za-z0-9_./:=@%+,-]+$ ]]; then
    printf '%s' "$1"
  else
    printf "'%s'" "${1//\'/\'\\\'\'}"
  fi
}

work=$(mktemp -d /tmp/corvid-demo.XXXXXX)
track="$work/sample.mp3"
cp "$root/tests/fixtures/mpeg/id3v24.mp3" "$track"
step "Running the tag writer on a copy of a bundled track, $track"

run() {
  printf '$ %s' "$(quote "$writer")"
  for word in "$@"; do printf ' %s' "$(quote "$word")"; done
  printf '\n'
  "$writer" "$@" 2>&1 || true
}
run set-bpm "$track" 128
run set-rating "$track" 4
run set-genre "$track" "  Deep House "
run set-tags "$track" " Vinyl , Jazz/live"
echo "# A refused value: the line goes to standard error, the exit status is 1, the track is unchanged."
run set-rating "$track" 9

step "Done"
echo "Paste any command above to run it again; the copy stays in $work (rm -r $(quote "$work") when done)."
echo "Manual: man -l $(quote "$root/man/corvid-tag-writer.1"); usage: $(quote "$writer") --help"
