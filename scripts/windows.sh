#!/usr/bin/env bash
# The Windows build and its tests under wine, from this Debian machine.
#   bash scripts/windows.sh construire          cross-build into build-windows/ (mingw-w64),
#                                               then the installer (installateur/, NSIS)
#   bash scripts/windows.sh tester DOSSIER      each C++ test program once under wine, its
#                                               gtest report in DOSSIER/<programme>.xml
#   bash scripts/windows.sh installateur        the installer's round trip under wine, in a
#                                               fresh prefix of its own (installateur/tester.sh)
#   bash scripts/windows.sh hote COMMANDE...    runs a command (the LAN host scenarios) with
#                                               KORVAL_HOTE_DEV naming the Windows host tool,
#                                               which the scenarios then start under wine
#   bash scripts/windows.sh wine PROGRAMME...   runs a command in the build's wine prefix
# The Linux build (build/, from scripts/preparer.sh) must exist: the table generators run
# from it. wine gets a prefix of its own under build-windows/, made once.
set -euo pipefail
cd "$(dirname "$0")/.."
RACINE=$PWD
WINDOWS=build-windows
HOTE=build

PAQUETS=(mingw-w64 libz-mingw-w64-dev googletest wine wine64 unicode-data nsis librsvg2-bin imagemagick)
manquants=()
for p in "${PAQUETS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || manquants+=("$p")
done
if ((${#manquants[@]})); then
  echo "Installation des paquets manquants : ${manquants[*]}"
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends \
    -o DPkg::Lock::Timeout=900 "${manquants[@]}" >/dev/null
fi

construire() {
  cmake --build "$HOTE" --target generer_table_actifs generer_table_casse -j2 >/dev/null
  local werror="${KORVAL_WERROR:-OFF}" lanceur=()
  command -v ccache >/dev/null 2>&1 && lanceur=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  if [ ! -f "$WINDOWS/build.ninja" ] || ! grep -q "^KORVAL_WERROR:BOOL=$werror\$" "$WINDOWS/CMakeCache.txt"; then
    # KORVAL_FENETRE is the WebKitGTK window; Windows' window is the app-mode one (Edge).
    cmake -S . -B "$WINDOWS" -G Ninja --toolchain cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release \
      -DKORVAL_WERROR="$werror" -DKORVAL_FENETRE=OFF "${lanceur[@]}" >/dev/null
  fi
  cmake --build "$WINDOWS" -j"${KORVAL_TACHES:-2}"
  bash installateur/construire.sh "$WINDOWS/shell/korval-santelia.exe" "$WINDOWS"
}

# wine, quiet, in the build's own prefix; one wineserver kept for every program of a run.
preparer_wine() {
  export WINEPREFIX="$RACINE/$WINDOWS/wine" WINEDEBUG=-all WINEARCH=win64
  # No Mono or Gecko download prompt: nothing here needs them.
  export WINEDLLOVERRIDES="mscoree,mshtml="
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "Préfixe wine neuf : $WINEPREFIX"
    wineboot -i >/dev/null 2>&1
  fi
  wineserver -p >/dev/null 2>&1 || true
}

tester() {
  local sortie=$1 echecs=0
  mkdir -p "$sortie"
  # wine reads an absolute Linux path through its Z: drive.
  sortie=$(realpath "$sortie")
  preparer_wine
  while IFS= read -r programme; do
    [ -n "$programme" ] || continue
    local nom
    nom=$(basename "$programme" .exe)
    echo "== $nom (wine)"
    rm -f "$sortie/$nom.xml"
    # The test folder is the source tree, as for CTest on Linux. A program stuck past its
    # time is stopped; it then leaves no report, which counts as a failure.
    local debut=$SECONDS statut=0
    timeout -k 10 "${KORVAL_DELAI_PROGRAMME_WINE:-600}" wine "$programme" --gtest_output="xml:Z:$sortie/$nom.xml" \
      >"$sortie/$nom.log" 2>&1 || statut=$?
    if [ "$statut" -ne 0 ]; then
      echecs=$((echecs + 1))
      [ "$statut" -eq 124 ] && echo "   délai dépassé : $nom arrêté"
      grep -E '^\[  FAILED  \]|Failure' "$sortie/$nom.log" | head -n 20 || true
    fi
    echo "   $((SECONDS - debut)) s"
    grep -E '^\[  (PASSED|FAILED|SKIPPED) ' "$sortie/$nom.log" | sed 's/^/   /' || true
  done <"$WINDOWS/programmes_tests.txt"
  wineserver -k >/dev/null 2>&1 || true
  return $((echecs > 0))
}

case "${1:-}" in
construire) construire ;;
tester) tester "${2:-test-results/wine}" ;;
installateur) bash installateur/tester.sh "$WINDOWS"/KORVAL-Santelia-Pro-*-installation.exe ;;
hote)
  shift
  preparer_wine
  statut=0
  KORVAL_HOTE_DEV="$RACINE/$WINDOWS/lanhost/korval-hote-dev.exe" "$@" || statut=$?
  wineserver -k >/dev/null 2>&1 || true
  exit "$statut"
  ;;
wine) shift; preparer_wine; wine "$@" ;;
*) echo "usage: scripts/windows.sh construire | tester DOSSIER | installateur | hote COMMANDE... | wine PROGRAMME..." >&2; exit 2 ;;
esac
