#!/bin/sh
# Game code talks to the engine only: no SDL, GL, SQLite or curl headers above the engine layer.
root="${1:-.}"
cd "$root" || exit 2
hits=$(grep -rnE '#\s*include\s*[<"](SDL|GL|GLES|epoxy|sqlite3|curl)' \
  util app ui world mapgen actors progression scenes services autoplay replay 2>/dev/null)
if [ -n "$hits" ]; then
  echo "game code includes platform headers:"
  echo "$hits"
  exit 1
fi
echo "layers clean"
