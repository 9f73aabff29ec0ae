#!/bin/sh
# SVG designs -> SVG sources -> PNG pictures -> sprite sheets.
set -e
cd "$(dirname "$0")/.."
PY=/usr/bin/python3
frames=$(mktemp -d)
trap 'rm -rf "$frames"' EXIT
$PY tools/gen_art.py assets-src/art/gen
tools/render_art.sh "$frames"
mkdir -p assets/spritesheet
for d in "$frames"/*/; do
  name=$(basename "$d")
  $PY tools/pack_sheet.py "$d" assets/spritesheet "$name"
done
# PNGs rendered by rsvg-convert are stored as they come; recompress them losslessly
$PY tools/optimize_png.py assets/res assets/background
$PY tools/gen_particles.py assets/res
