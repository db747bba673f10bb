#!/usr/bin/env bash
# Remakes fuzz/corpus/fuzz_generic_save: one tagged fixture of each container,
# behind the two bytes the target reads first (the container's place in its
# list, then the edits: 0x0F makes all four), so that every reader and writer
# is reached from the first run on.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
out=$root/fuzz/corpus/fuzz_generic_save
mkdir -p "$out"
seed() {  # seed INDEX NAME FIXTURE
  { printf "\\x$(printf %02x "$1")\\x0f"; cat "$root/tests/fixtures/$3"; } >"$out/$2"
}
seed 0 mpeg mpeg/all_three.mp3
seed 1 mp4 mp4/tagged_faststart.m4a
seed 2 flac flac_ogg/tagged.flac
seed 3 vorbis flac_ogg/vorbis.ogg
seed 4 opus flac_ogg/opus.opus
seed 5 speex flac_ogg/speex.spx
seed 6 wav chunks/id3.wav
seed 7 aiff chunks/id3.aiff
seed 8 aac chunks/tagged.aac
seed 9 ape chunks/tagged.ape
seed 10 musepack chunks/tagged.mpc
seed 11 wavpack chunks/tagged.wv
