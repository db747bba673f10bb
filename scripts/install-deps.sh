#!/usr/bin/env bash
# Installs what building, running and testing need on a Debian machine (run as root).
# Idempotent: packages already present are left alone.
set -euo pipefail

packages=(
  # build
  build-essential cmake pkg-config clang libclang-rt-14-dev libgtest-dev libgmock-dev libbenchmark-dev
  nlohmann-json3-dev libexpected-dev
  # folder picker on Linux, and its end-to-end test under a virtual display
  libgtk-3-dev xvfb xdotool
  # real encoders and independent readers for fixtures and cross-checks
  ffmpeg lame flac vorbis-tools opus-tools speex wavpack musepack-tools
  python3 python3-mutagen util-linux
  # the readers and taggers that users run, for interop and reader-matrix checks
  kid3-cli eyed3 id3v2 atomicparsley libimage-exiftool-perl
  # a reflink-capable file system (loop-mounted XFS) for the clone path of the safe save,
  # and strace to see which calls a save makes
  xfsprogs strace
  # the Debian package (cpack reads run-time dependencies with dpkg-shlibdeps and file)
  # and its test, which renders the manual pages
  dpkg-dev file man-db groff-base lintian
  # a syntax check of the Objective-C++ picker and output files against GNUstep's headers
  # (libobjc-12-dev: the GNU runtime's objc/ headers they include)
  libgnustep-gui-dev gnustep-make libobjc-12-dev
)
# npm fetches zig, the compiler of the macOS cross-build check (scripts/macos-check.sh);
# a Node.js that brings its own npm needs nothing more.
command -v npm >/dev/null || packages+=(npm)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  if [ "$(id -u)" -ne 0 ]; then
    echo "missing packages: ${missing[*]} (run this script as root to install them)" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
