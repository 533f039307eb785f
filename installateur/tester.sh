#!/usr/bin/env bash
# The installer's round trip under wine, in a fresh prefix:
#   bash installateur/tester.sh build-windows/KORVAL-Santelia-Pro-1.2.1-installation.exe
# silent install; the files and entries in place; the installed program, finding no Edge,
# says so in French and ends with its own code; silent uninstall removes the program and its
# entries but not the clinic's data; a reinstall finds that data again. One line per check.
set -uo pipefail
INSTALLATEUR=$(realpath "${1:?installateur attendu}")
PREFIXE=$(mktemp -d /tmp/korval-wine-XXXXXX)
export WINEPREFIX="$PREFIXE" WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
trap 'wineserver -k >/dev/null 2>&1; rm -rf "$PREFIXE"' EXIT
ECHECS=0
verifier() { # verifier "what" command...
  if "${@:2}"; then echo "réussi: $1"; else echo "ÉCHEC: $1"; ECHECS=$((ECHECS + 1)); fi
}

wineboot -i >/dev/null 2>&1
wineserver -w
UTILISATEUR=$(ls "$PREFIXE/drive_c/users" | grep -vx Public | head -n1)
PROFIL="$PREFIXE/drive_c/users/$UTILISATEUR"
LOCAL="$PROFIL/AppData/Local"
PROGRAMME="$LOCAL/Programs/KORVAL Santelia Pro"
RACCOURCI="$PROFIL/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/KORVAL Santelia Pro.lnk"
CLE='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\KORVAL Santelia Pro'
DONNEES="$LOCAL/KORVAL/com.korval.santelia"

installer() { wine "$INSTALLATEUR" /S >/dev/null 2>&1; wineserver -w; }
entree() { wine reg query "$CLE" /v "$1" 2>/dev/null | tr -d '\r' | grep -q "$2"; }
presents() { for f in "$@"; do [ -e "$f" ] || { echo "  absent : $f"; return 1; }; done; }
absents() { for f in "$@"; do [ ! -e "$f" ] || { echo "  encore là : $f"; return 1; }; done; }

installer
verifier "installation silencieuse : programme, icône, désinstalleur" \
  presents "$PROGRAMME/korval-santelia.exe" "$PROGRAMME/korval.ico" "$PROGRAMME/desinstaller.exe"
verifier "entrée du menu Démarrer" presents "$RACCOURCI"
verifier "entrée de désinstallation, version 1.2.1" entree DisplayVersion 1.2.1
verifier "désinstallation silencieuse inscrite" entree QuietUninstallString 'desinstaller.exe" /S'

# wine has no Edge: the program must say so, in French, and end with its own code (4).
KORVAL_SANS_DIALOGUE=1 wine "$PROGRAMME/korval-santelia.exe" >/dev/null 2>"$PREFIXE/erreurs.txt"
CODE=$?
SORTIE=$(tr -d '\r' <"$PREFIXE/erreurs.txt")
verifier "sans Edge : code de sortie 4 (obtenu $CODE)" test "$CODE" -eq 4
verifier "sans Edge : message français" grep -q "Microsoft Edge est introuvable sur cet ordinateur" <<<"$SORTIE"
verifier "sans Edge : message gardé dans demarrage.log" grep -q "Microsoft Edge est introuvable" "$DONNEES/demarrage.log"

# The clinic's data, as the program and its window leave it.
mkdir -p "$DONNEES/navigateur/Default/IndexedDB" "$PROFIL/Documents/KORVAL Santelia Pro"
echo "base" > "$DONNEES/navigateur/Default/IndexedDB/korval.leveldb"
echo "{}" > "$DONNEES/wifi_state.json"
echo "%PDF" > "$PROFIL/Documents/KORVAL Santelia Pro/Ordonnance.pdf"
DONNEES_CLINIQUE=("$DONNEES/navigateur/Default/IndexedDB/korval.leveldb" "$DONNEES/wifi_state.json"
  "$PROFIL/Documents/KORVAL Santelia Pro/Ordonnance.pdf")

wine "$PROGRAMME/desinstaller.exe" /S >/dev/null 2>&1
wineserver -w # the uninstaller runs from a copy of itself in the temporary folder
verifier "désinstallation : programme retiré" absents "$PROGRAMME"
verifier "désinstallation : entrée du menu Démarrer retirée" absents "$RACCOURCI"
verifier "désinstallation : entrée de désinstallation retirée" bash -c "! wine reg query '$CLE' >/dev/null 2>&1"
verifier "désinstallation : données de la clinique gardées" presents "${DONNEES_CLINIQUE[@]}"

installer
verifier "réinstallation : programme en place" presents "$PROGRAMME/korval-santelia.exe" "$RACCOURCI"
verifier "réinstallation : données retrouvées" presents "${DONNEES_CLINIQUE[@]}"

echo "Installateur : $(( $(stat -c %s "$INSTALLATEUR") / 1024 )) Ko ; $ECHECS échec(s)"
exit $((ECHECS > 0))
