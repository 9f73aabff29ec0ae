#!/bin/sh
# Synthesises every sound effect and music track from its recipe (assets-src/sound/{sfx,music}/*.txt)
# into mono MP3 under assets/sound/. Effects are peak-normalised; music keeps the recipe's mix.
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
    */sfx/*) sox "$tmp/$name.raw.wav" "$tmp/$name.wav" gain -n -3 ; rate=64 ;;
    *) cp "$tmp/$name.raw.wav" "$tmp/$name.wav" ; rate=64 ;;
  esac
  lame --quiet --noreplaygain -m m -b $rate "$tmp/$name.wav" "assets/sound/$name.mp3"
  n=$((n + 1))
done
echo "sound: $n files"
