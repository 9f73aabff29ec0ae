#!/bin/sh
# Synthesises every sound effect and music track from its recipe (assets-src/sound/{sfx,music}/*.txt)
# into mono MP3 under assets/sound/. Effects are peak-normalised to their recipe's "level" (default
# -3 dB); music keeps the recipe's mix.
set -e
cd "$(dirname "$0")/.."
PY=/usr/bin/python3
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p assets/sound
n=0
for r in assets-src/sound/sfx/*.txt assets-src/sound/music/*.txt; do
  name=$(basename "$r" .txt)
  $PY tools/synth.py "$r" "$tmp/$name.raw.wav"
  case "$r" in
    */sfx/*)
      level=$(sed -n 's/^level[[:space:]]\{1,\}\(-\{0,1\}[0-9.]\{1,\}\).*/\1/p' "$r")
      # -D -R: no dither, fixed seed, so a rebuild gives the same bytes
      sox -D -R "$tmp/$name.raw.wav" "$tmp/$name.wav" gain -n "${level:--3}" ; rate=64 ;;
    *) cp "$tmp/$name.raw.wav" "$tmp/$name.wav" ; rate=64 ;;
  esac
  lame --quiet --noreplaygain -m m -b $rate "$tmp/$name.wav" "assets/sound/$name.mp3"
  n=$((n + 1))
done
echo "sound: $n files"
