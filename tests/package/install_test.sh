#!/usr/bin/env bash
# The other way onto a machine: `cmake --install --strip` into a scratch
# prefix (a folder name with a space in it), the programs and manual pages
# run from there, and the uninstall step of the README, which reads
# build/install_manifest.txt, leaving nothing behind. The build tree's own
# install_manifest.txt, if any, is put back afterwards.
#   install_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source=$2

source "$(dirname "$0")/common.sh"
manifest=$build/install_manifest.txt
restore() {
  if [ -f "$work/manifest.saved" ]; then
    cp -p "$work/manifest.saved" "$manifest"
  else
    rm -f "$manifest"
  fi
  rm -rf "$work"
}

take_install_lock
[ -f "$manifest" ] && cp -p "$manifest" "$work/manifest.saved"
trap restore EXIT

prefix="$work/scratch prefix"
if ! cmake --install "$build" --strip --prefix "$prefix" >"$work/install.log" 2>&1; then
  cat "$work/install.log" >&2
  echo "FAIL: cmake --install failed" >&2
  exit 1
fi

picker=no
grep -q '^CORVID_BUILD_FOLDER_PICKER:BOOL=ON' "$build/CMakeCache.txt" && picker=yes
wanted=(bin/corvid-tag-writer share/man/man1/corvid-tag-writer.1.gz
        share/doc/corvid-tools/copyright share/doc/corvid-tools/changelog.gz)
[ "$picker" = yes ] && wanted+=(bin/NightjarFolderPicker share/man/man1/NightjarFolderPicker.1.gz)
for path in "${wanted[@]}"; do
  [ -f "$prefix/$path" ] || fail "cmake --install did not install $path"
done
# The manifest lists exactly what was installed.
(cd "$prefix" && find . \( -type f -o -type l \) | sed "s|^\.|$prefix|" | sort) >"$work/found"
sort "$manifest" >"$work/listed"
cmp -s "$work/found" "$work/listed" || fail "install_manifest.txt is not what was installed: $(diff "$work/listed" "$work/found")"
for program in bin/corvid-tag-writer bin/NightjarFolderPicker; do
  [ -f "$prefix/$program" ] || continue
  readelf -S --wide "$prefix/$program" | grep -qE '\.debug_|\.symtab' && fail "$program is not stripped"
done

# --- run from the prefix ------------------------------------------------------
track=$work/track.flac
cp "$source/tests/fixtures/flac_ogg/tagged.flac" "$track"
run "$prefix/bin/corvid-tag-writer" set-genre "$track" "  Deep House "
expect "set-genre" 0 \
  "{\"path\":\"$track\",\"rating\":null,\"rating_raw\":null,\"tags\":null,\"bpm\":null,\"genre\":\"Deep House\",\"is_vinyl_rip\":false}" ""
run metaflac --show-tag=GENRE "$track"
[ "$out" = "GENRE=Deep House" ] || fail "metaflac reads '$out', wanted GENRE=Deep House"
run "$prefix/bin/corvid-tag-writer" --help
[ "$status" = 0 ] && [ -z "$err" ] && grep -q '^Usage:' <<<"$out" || fail "--help: status $status, '$out', '$err'"
if [ "$picker" = yes ]; then
  expect_picker_fails_without_display "$prefix/bin/NightjarFolderPicker"
fi
run env MANPATH="$prefix/share/man" MANWIDTH=80 man --warnings corvid-tag-writer
[ "$status" = 0 ] && [ -z "$err" ] && grep -q "^ *corvid-tag-writer - " <<<"$out" ||
  fail "man corvid-tag-writer from the prefix: status $status, $err"

# --- uninstall as the README says -------------------------------------------------
(cd "$build/.." && xargs -rd '\n' rm -f -- <"$manifest")
rmdir "$prefix/share/doc/corvid-tools" || fail "share/doc/corvid-tools is not empty after the uninstall"
left=$(cd "$prefix" && find . \( -type f -o -type l \))
[ -z "$left" ] || fail "left behind after the uninstall: $left"

finish "cmake --install --strip, run from the prefix, uninstalled: all checks passed"
