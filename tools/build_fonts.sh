#!/bin/sh
# Copies Comfortaa Bold (SIL Open Font License) under the font names the game asks for.
set -e
cd "$(dirname "$0")/.."
src=/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf
mkdir -p assets/fonts
cp "$src" assets/fonts/Caviar_Dreams_Bold.ttf
cp "$src" assets/fonts/default.ttf
{
  echo "Comfortaa Bold, copied from Debian's fonts-comfortaa package as Caviar_Dreams_Bold.ttf and"
  echo "default.ttf (the file names the game loads). Licence: SIL Open Font License 1.1."
  echo
  cat /usr/share/doc/fonts-comfortaa/copyright
  echo
  echo "----- OFL.txt -----"
  zcat /usr/share/doc/fonts-comfortaa/OFL.txt.gz
} > assets/fonts/LICENSE-Comfortaa.txt
echo "fonts: 2 files"
