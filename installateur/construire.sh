#!/usr/bin/env bash
# Builds the Windows installer from the cross-built program:
#   bash installateur/construire.sh build-windows/shell/korval-santelia.exe [sortie/]
# The version is package.json's; the icon is made from the application's own favicon.
set -euo pipefail
cd "$(dirname "$0")/.."
PROGRAMME=$(realpath "${1:?programme korval-santelia.exe attendu}")
SORTIE_DOSSIER=$(realpath -m "${2:-build-windows}")
VERSION=$(node -p "require('./package.json').version")
mkdir -p "$SORTIE_DOSSIER"
TRAVAIL=$(mktemp -d)
trap 'rm -rf "$TRAVAIL"' EXIT

for taille in 16 32 48 256; do
  rsvg-convert -w "$taille" -h "$taille" assets/public/favicon.svg -o "$TRAVAIL/icone-$taille.png"
done
convert "$TRAVAIL"/icone-{16,32,48,256}.png "$TRAVAIL/korval.ico"

TAILLE_KO=$(( ($(stat -c %s "$PROGRAMME") + $(stat -c %s "$TRAVAIL/korval.ico")) / 1024 ))
SORTIE="$SORTIE_DOSSIER/KORVAL-Santelia-Pro-$VERSION-installation.exe"
makensis -V2 -INPUTCHARSET UTF8 -DVERSION="$VERSION" -DPROGRAMME="$PROGRAMME" -DICONE="$TRAVAIL/korval.ico" \
  -DSORTIE="$SORTIE" -DTAILLE_KO="$TAILLE_KO" installateur/korval-santelia.nsi
echo "Installateur : $SORTIE ($(( $(stat -c %s "$SORTIE") / 1024 )) Ko)"
