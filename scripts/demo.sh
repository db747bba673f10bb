#!/usr/bin/env bash
# Installs what is missing, builds, and runs the four commands of the tag
# writer on a copy of a bundled sample track, printing each result line.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" >/dev/null
writer="${BUILD_DIR:-$root/build}/bin/corvid-tag-writer"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
track="$work/sample.mp3"
cp "$root/tests/fixtures/mpeg/id3v24.mp3" "$track"

run() {
  printf '$ corvid-tag-writer %s\n' "$*"
  "$writer" "$@" 2>&1 || echo "(exit status $?)"
}
run set-bpm "$track" 128
run set-rating "$track" 4
run set-genre "$track" "Deep House"
run set-tags "$track" " Vinyl , Jazz/live"
run set-rating "$track" 9
