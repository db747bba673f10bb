#!/usr/bin/env bash
# The Debian package as a user gets it: built with cpack from the build tree,
# unpacked into a scratch root (the machine itself is left alone), and then
# the installed tag writer, folder picker and manual pages are run.
#   package_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source=$2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# Runs a command, keeping its standard output, standard error and status.
run() {
  status=0
  "$@" >"$work/out" 2>"$work/err" </dev/null || status=$?
  out=$(cat "$work/out")
  err=$(cat "$work/err")
}

expect() {  # expect WHAT WANTED_STATUS WANTED_OUT WANTED_ERR
  [ "$status" = "$2" ] || fail "$1: exit status $status, wanted $2"
  [ "$out" = "$3" ] || fail "$1: standard output '$out', wanted '$3'"
  [ "$err" = "$4" ] || fail "$1: standard error '$err', wanted '$4'"
}

# --- the package ---------------------------------------------------------
if ! cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/out-deb" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log" >&2
  echo "FAIL: cpack could not build the package" >&2
  exit 1
fi
debs=("$work"/out-deb/*.deb)
[ ${#debs[@]} = 1 ] && [ -f "${debs[0]}" ] || { echo "FAIL: cpack made ${#debs[@]} packages" >&2; exit 1; }
deb=${debs[0]}
echo "package: $(basename "$deb")"

depends=$(dpkg-deb -f "$deb" Depends)
echo "depends: $depends"
for lib in libc6 libstdc++6 libgtk-3-0; do
  [[ ", $depends," == *", $lib "* || ", $depends," == *", $lib,"* ]] || fail "Depends does not name $lib"
done

contents=$(dpkg-deb -c "$deb" | awk '{print $NF}')
for path in ./usr/bin/corvid-tag-writer ./usr/bin/NightjarFolderPicker \
            ./usr/share/man/man1/corvid-tag-writer.1.gz ./usr/share/man/man1/NightjarFolderPicker.1.gz; do
  grep -qx -- "$path" <<<"$contents" || fail "the package does not hold $path"
done

# apt resolves its dependencies against this machine without installing it.
if command -v apt-get >/dev/null; then
  apt-get install --simulate "$deb" >"$work/apt.log" 2>&1 || { cat "$work/apt.log" >&2; fail "apt-get cannot install the package"; }
fi

root=$work/root
dpkg-deb -x "$deb" "$root"

# --- the installed tag writer, on a copy of a fixture -----------------------
track=$work/track.mp3
cp "$source/tests/fixtures/mpeg/id3v24.mp3" "$track"
run "$root/usr/bin/corvid-tag-writer" set-bpm "$track" 0128
expect "set-bpm" 0 \
  "{\"path\":\"$track\",\"rating\":null,\"rating_raw\":null,\"tags\":null,\"bpm\":128,\"genre\":null,\"is_vinyl_rip\":false}" ""
stored=$(/usr/bin/python3 -c 'import sys, mutagen.id3; print(mutagen.id3.ID3(sys.argv[1])["TBPM"].text[0])' "$track") ||
  stored="(unreadable)"
[ "$stored" = 128 ] || fail "TBPM read back by mutagen is '$stored', wanted 128"

cp "$track" "$work/before.mp3"
run "$root/usr/bin/corvid-tag-writer" set-rating "$track" 9
expect "set-rating 9" 1 "" "Rating must be between 0 and 5"
cmp -s "$track" "$work/before.mp3" || fail "a refused rating changed the track"

# --- the installed picker, without a display --------------------------------
run env -u DISPLAY -u WAYLAND_DISPLAY timeout 60 "$root/usr/bin/NightjarFolderPicker"
expect "picker without a display" 1 '{"status":"error","message":"The folder picker closed unexpectedly."}' ""

# --- the installed manual pages ---------------------------------------------
for name in corvid-tag-writer NightjarFolderPicker; do
  page=$root/usr/share/man/man1/$name.1.gz
  run env MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings -l "$page"
  [ "$status" = 0 ] || fail "man -l $name: exit status $status"
  [ -z "$err" ] || fail "man -l $name warns: $err"
  grep -q "^NAME" <<<"$out" && grep -q "^ *$name - " <<<"$out" || fail "man -l $name: no NAME section naming $name"
  [ "$(wc -l <<<"$out")" -gt 20 ] || fail "man -l $name: the page is nearly empty"
  warnings=$(zcat "$page" | groff -man -ww -z 2>&1) || fail "groff $name: exit status $?"
  [ -z "$warnings" ] || fail "groff -ww $name warns: $warnings"
done

if [ "$failures" -ne 0 ]; then
  echo "$failures checks failed" >&2
  exit 1
fi
echo "package, programs and manual pages: all checks passed"
