#!/usr/bin/env bash
# The Debian package as a user gets it: built with cpack from the build tree,
# checked by lintian, installed with apt-get, run, and removed again, leaving
# nothing behind.
#   package_test.sh BUILD_DIR SOURCE_DIR VERSION
# Installing needs root (CI runs it as root); otherwise, or when the package
# or one of its files is already on the machine, the checks stop after the
# package itself and the test reports itself skipped (exit status 77).
set -euo pipefail
build=$1
source=$2
version=$3

source "$(dirname "$0")/common.sh"
take_install_lock

# --- the package ---------------------------------------------------------
# Building the package must leave a local install's manifest as it is.
manifest=$build/install_manifest.txt
manifest_before=$(cat "$manifest" 2>/dev/null || echo "(none)")
if ! cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/out-deb" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log" >&2
  echo "FAIL: cpack could not build the package" >&2
  exit 1
fi
[ "$(cat "$manifest" 2>/dev/null || echo "(none)")" = "$manifest_before" ] ||
  fail "building the package changed $manifest"
debs=("$work"/out-deb/*.deb)
[ ${#debs[@]} = 1 ] && [ -f "${debs[0]}" ] || { echo "FAIL: cpack made ${#debs[@]} packages" >&2; exit 1; }
deb=${debs[0]}
echo "package: $(basename "$deb")"

[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version $(dpkg-deb -f "$deb" Version), wanted $version"
changelog_version=$(dpkg-parsechangelog -l "$source/cmake/package/changelog" -S Version)
[ "$changelog_version" = "$version" ] || fail "the changelog's newest version is $changelog_version, wanted $version"

depends=$(dpkg-deb -f "$deb" Depends)
echo "depends: $depends"
for lib in libc6 libstdc++6 libgtk-3-0; do
  [[ ", $depends," == *", $lib "* || ", $depends," == *", $lib,"* ]] || fail "Depends does not name $lib"
done

dpkg-deb -c "$deb" | awk '{print $NF}' | sed 's|^\./|/|; s|/$||' | grep -v '^$' >"$work/contents"
for path in /usr/bin/corvid-tag-writer /usr/bin/NightjarFolderPicker \
            /usr/share/man/man1/corvid-tag-writer.1.gz /usr/share/man/man1/NightjarFolderPicker.1.gz \
            /usr/share/doc/corvid-tools/copyright /usr/share/doc/corvid-tools/changelog.gz; do
  grep -qx -- "$path" "$work/contents" || fail "the package does not hold $path"
done

if [ "$failures" -ne 0 ]; then finish "the package is incomplete"; fi

# Debian's package checker: errors fail the test, warnings are shown.
lintian --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1 || true
cat "$work/lintian.log"
if grep -q '^E: ' "$work/lintian.log"; then
  fail "lintian reports errors"
fi

# --- installed with apt-get ---------------------------------------------------
if [ "$(id -u)" -ne 0 ]; then
  finish "SKIP: installing the package needs root" 77
fi
if dpkg-query -W -f='${Status}' corvid-tools 2>/dev/null | grep -qv 'not-installed'; then
  finish "SKIP: corvid-tools is already installed on this machine; it is left alone" 77
fi
present_before=()
while read -r path; do
  if [ -e "$path" ] || [ -L "$path" ]; then present_before+=("$path"); fi
done <"$work/contents"
for path in "${present_before[@]}"; do
  [ -d "$path" ] || finish "SKIP: $path is already on this machine; it is left alone" 77
done

apt=(apt-get -y -q -o DPkg::Lock::Timeout=600)
if ! "${apt[@]}" install "$deb" >"$work/apt.log" 2>&1; then
  cat "$work/apt.log" >&2
  fail "apt-get cannot install the package"
  finish ""
fi
dpkg-query -W -f='${Status}' corvid-tools | grep -q 'install ok installed' || fail "dpkg does not list corvid-tools as installed"

track=$work/track.mp3
cp "$source/tests/fixtures/mpeg/id3v24.mp3" "$track"
run corvid-tag-writer set-bpm "$track" 0128
expect "set-bpm" 0 \
  "{\"path\":\"$track\",\"rating\":null,\"rating_raw\":null,\"tags\":null,\"bpm\":128,\"genre\":null,\"is_vinyl_rip\":false}" ""
[ "$(command -v corvid-tag-writer)" = /usr/bin/corvid-tag-writer ] || fail "corvid-tag-writer runs from $(command -v corvid-tag-writer)"
stored=$(/usr/bin/python3 -c 'import sys, mutagen.id3; print(mutagen.id3.ID3(sys.argv[1])["TBPM"].text[0])' "$track") ||
  stored="(unreadable)"
[ "$stored" = 128 ] || fail "TBPM read back by mutagen is '$stored', wanted 128"

cp "$track" "$work/before.mp3"
run /usr/bin/corvid-tag-writer set-rating "$track" 9
expect "set-rating 9" 1 "" "Rating must be between 0 and 5"
cmp -s "$track" "$work/before.mp3" || fail "a refused rating changed the track"

run /usr/bin/corvid-tag-writer --version
expect "--version" 0 "corvid-tag-writer $version" ""

expect_picker_fails_without_display /usr/bin/NightjarFolderPicker

for name in corvid-tag-writer NightjarFolderPicker; do
  run man -w "$name"
  [ "$out" = "/usr/share/man/man1/$name.1.gz" ] || fail "man -w $name finds '$out'"
  run env MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings "$name"
  [ "$status" = 0 ] || fail "man $name: exit status $status"
  [ -z "$err" ] || fail "man $name warns: $err"
  grep -q "^NAME" <<<"$out" && grep -q "^ *$name - " <<<"$out" || fail "man $name: no NAME section naming $name"
  [ "$(wc -l <<<"$out")" -gt 20 ] || fail "man $name: the page is nearly empty"
  warnings=$(zcat "/usr/share/man/man1/$name.1.gz" | groff -man -ww -z 2>&1) || fail "groff $name: exit status $?"
  [ -z "$warnings" ] || fail "groff -ww $name warns: $warnings"
done

# --- removed with apt-get -------------------------------------------------------
if ! "${apt[@]}" remove corvid-tools >"$work/apt.log" 2>&1; then
  cat "$work/apt.log" >&2
  fail "apt-get cannot remove the package"
fi
dpkg-query -W -f='${Status}' corvid-tools 2>/dev/null | grep -qv 'not-installed' &&
  fail "dpkg still knows corvid-tools: $(dpkg-query -W -f='${Status}' corvid-tools)"
while read -r path; do
  if [ -e "$path" ] || [ -L "$path" ]; then
    was_there=no
    for before in "${present_before[@]}"; do [ "$before" = "$path" ] && was_there=yes; done
    [ "$was_there" = yes ] || fail "$path is left behind after apt-get remove"
  fi
done <"$work/contents"

finish "package built, checked, installed, run and removed: all checks passed"
