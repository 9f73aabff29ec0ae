#!/bin/sh
# Renders every SVG under assets-src/art/{gen,manual}/ with rsvg-convert at its own size.
#   res/...        -> assets/res/....png
#   background/... -> assets/background/....png
#   sheets/NAME/F  -> FRAMES_DIR/NAME/F.png (packed into assets/spritesheet/NAME.{png,plist} later)
# Usage: render_art.sh FRAMES_DIR
set -e
cd "$(dirname "$0")/.."
frames="$1"
[ -n "$frames" ] || { echo "usage: render_art.sh FRAMES_DIR" >&2; exit 2; }
list=$(mktemp)
trap 'rm -f "$list"' EXIT
for top in assets-src/art/gen assets-src/art/manual; do
  [ -d "$top" ] || continue
  find "$top" -name '*.svg' | sort | while read -r src; do
    rel=${src#"$top"/}
    rel=${rel%.svg}
    case "$rel" in
      sheets/*) dst="$frames/${rel#sheets/}.png" ;;
      res/*|background/*) dst="assets/$rel.png" ;;
      *) echo "render_art.sh: $src is outside res/, background/ and sheets/" >&2; exit 1 ;;
    esac
    printf '%s\t%s\n' "$src" "$dst"
  done
done > "$list"
# a manual source wins over a generated one with the same name (it comes later in the list)
cut -f2 "$list" | xargs -n1 dirname | sort -u | xargs mkdir -p
tr '\t' '\n' < "$list" | xargs -P 6 -n 2 sh -c 'rsvg-convert -o "$1" "$0"'
echo "render_art: $(wc -l < "$list") pictures"
