#!/bin/sh
# Regenerates every generated asset from its sources: SVG art -> PNG pictures and sprite sheets,
# sound recipes -> MP3 effects and music, fonts copied from Debian's fonts-comfortaa, map files and
# model scene files from tools/gen_maps.py and tools/gen_models.py, menu screens from tools/gen_screens.py,
# the game screen and its dialogs from tools/gen_game_screens.py, the web app's home-screen icons
# (platform/web/icons) from the app icon's source by tools/gen_web_icons.py.
# Deterministic: running it twice gives the same files. Usage: tools/build_assets.sh [art|sound|fonts|content|web]...
set -e
cd "$(dirname "$0")/.."
PY=/usr/bin/python3
PKGS="librsvg2-bin python3-pil sox libsox-fmt-mp3 lame fonts-comfortaa"

tools/apt-install-missing.sh $PKGS

parts="${*:-fonts sound art content web}"
for part in $parts; do
  case "$part" in
    fonts) tools/build_fonts.sh ;;
    sound) tools/build_sound.sh ;;
    art) tools/build_art.sh ;;
    content) $PY tools/gen_maps.py && $PY tools/gen_models.py && $PY tools/gen_screens.py && $PY tools/gen_option_screens.py && $PY tools/gen_game_screens.py ;;  # maps, models, menu, option and game screens
    web) $PY tools/gen_web_icons.py ;;  # after art: it reads the app icon's generated SVG
    *) echo "unknown part: $part (use art, sound, fonts, content or web)" >&2; exit 2 ;;
  esac
done
$PY tools/check_assets.py
