#!/usr/bin/env bash
# Remakes fuzz/corpus/fuzz_generic_save: one tagged fixture of each container,
# behind the two bytes the target reads first (the container's place in its
# list, then the edits: 0x0F makes all four), so that every reader and writer
# is reached from the first run on.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
out=$root/fuzz/corpus/fuzz_generic_save
mkdir -p "$out"
# In the order of the target's container list.
seeds=(mpeg:mpeg/all_three.mp3 mp4:mp4/tagged_faststart.m4a flac:flac_ogg/tagged.flac
       vorbis:flac_ogg/vorbis.ogg opus:flac_ogg/opus.opus speex:flac_ogg/speex.spx wav:chunks/id3.wav
       aiff:chunks/id3.aiff aac:chunks/tagged.aac ape:chunks/tagged.ape musepack:chunks/tagged.mpc
       wavpack:chunks/tagged.wv)
for index in "${!seeds[@]}"; do
  name=${seeds[$index]%%:*}
  { printf "\\x$(printf %02x "$index")\\x0f"; cat "$root/tests/fixtures/${seeds[$index]#*:}"; } >"$out/$name"
done
