#!/bin/sh
# Makes sure the web build and its browser test have what they need: Debian's emscripten, the
# header-only libraries it compiles with, node's acorn for emscripten's optimiser, Chromium for the
# browser test, and the test's npm packages (tests/web, from its lock file).
# As root it installs what is missing; otherwise it prints the exact command and stops.
# --build-only: only what `make web` needs (no browser, no npm packages).
set -e
PKGS="emscripten node-acorn libstb-dev rapidjson-dev"
[ "$1" = "--build-only" ] || PKGS="$PKGS chromium"
"$(dirname "$0")/apt-install-missing.sh" $PKGS
# node and npm may come from another package than Debian's (this image's nodejs ships npm).
if [ "$1" != "--build-only" ] && ! { command -v node && command -v npm; } >/dev/null 2>&1; then
  "$(dirname "$0")/apt-install-missing.sh" nodejs npm
fi
[ "$1" = "--build-only" ] && exit 0
# The browser test's driver (puppeteer-core: it downloads no browser), installed as locked.
dir="$(dirname "$0")/../tests/web"
if [ ! -d "$dir/node_modules/puppeteer-core" ] || [ "$dir/package-lock.json" -nt "$dir/node_modules/.package-lock.json" ]; then
  (cd "$dir" && npm ci --no-audit --no-fund --loglevel=error)
fi
