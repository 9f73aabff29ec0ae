#!/bin/sh
# Lints every shipped scene file (*.csb under the assets directory) with the zigwalk binary.
# usage: lint-scenes.sh ZIGWALK_BINARY ASSETS_DIR
set -e
bin="$1"
assets="$2"
files=$(find "$assets" -name '*.csb' -type f | sort)
if [ -z "$files" ]; then
  echo "lint-scenes: no scene files under $assets yet; nothing to lint"
  exit 0
fi
# shellcheck disable=SC2086
exec "$bin" --assets "$assets" --lint-scene $files
