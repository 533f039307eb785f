#!/usr/bin/env bash
# Installs what is missing (Debian packages, npm packages) and builds everything:
# the web application into dist/, then the native programs into build/.
# Idempotent and quiet when everything is already there: with nothing changed it rebuilds
# neither the web application nor the asset table (content hashes, Ninja).
set -euo pipefail
cd "$(dirname "$0")/.."
DEBUT_PREPARATION=$SECONDS
# duree WHAT START: one line of the closing summary (where the preparation's time went).
DUREES_PREPARATION=()
duree() { DUREES_PREPARATION+=("$1 $((SECONDS - $2)) s"); }

PAQUETS=(build-essential cmake ninja-build pkg-config git
  libgtest-dev libgmock-dev nlohmann-json3-dev libsimdjson-dev zlib1g-dev unicode-data libwebkit2gtk-4.1-dev
  clang libclang-rt-14-dev clang-format ccache chromium xvfb xauth x11-utils imagemagick poppler-utils libreoffice-calc-nogui zbar-tools librsvg2-bin webkit2gtk-driver)
command -v node >/dev/null 2>&1 || PAQUETS+=(nodejs npm)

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

# npm ci only when the lock file changed since the last install.
empreinte=$(sha256sum package-lock.json | cut -d' ' -f1)
if [ ! -f node_modules/.korval-lock ] || [ "$(cat node_modules/.korval-lock)" != "$empreinte" ]; then
  echo "Installation des dépendances npm…"
  debut=$SECONDS
  npm ci --no-audit --no-fund --loglevel=error >/dev/null
  echo "$empreinte" > node_modules/.korval-lock
  duree "npm ci" "$debut"
fi

# The web build only when its sources changed: vite rewrites every file of dist/, which
# would regenerate the asset table and relink both programs. Tests are not part of it.
empreinte_web=$( {
  find assets client -type f ! -name '*.test.ts' ! -name '*.test.tsx' -print0 | sort -z | xargs -0 sha256sum
  sha256sum package-lock.json package.json tsconfig.json vite.config.ts
} | sha256sum | cut -d' ' -f1)
TEMOIN_WEB=node_modules/.korval-web
WEB_PID=""
JOURNAL_WEB=$(mktemp)
trap 'rm -f "$JOURNAL_WEB" "$JOURNAL_WEB.duree"' EXIT
if [ ! -f dist/index.html ] || [ ! -f "$TEMOIN_WEB" ] || [ "$(cat "$TEMOIN_WEB")" != "$empreinte_web" ]; then
  echo "Construction de l'application web…"
  rm -f "$TEMOIN_WEB"
  # In the background: the native programs compile meanwhile (only the asset table and the
  # programs linked with it need dist/, see below).
  (
    debut=$SECONDS
    npx vite build --logLevel error
    echo "$empreinte_web" > "$TEMOIN_WEB"
    echo "$((SECONDS - debut))" > "$JOURNAL_WEB.duree"
  ) >"$JOURNAL_WEB" 2>&1 &
  WEB_PID=$!
fi
# attendre_web: the web build's end; its output shown, and the preparation stopped, when it failed.
attendre_web() {
  [ -n "$WEB_PID" ] || return 0
  local statut=0
  wait "$WEB_PID" || statut=$?
  WEB_PID=""
  cat "$JOURNAL_WEB"
  if [ "$statut" -ne 0 ]; then
    echo "Échec de la construction de l'application web."
    exit 1
  fi
  DUREES_PREPARATION+=("construction web (en parallèle) $(cat "$JOURNAL_WEB.duree") s")
  rm -f "$JOURNAL_WEB.duree"
}

# Ninja: a generated file that comes out identical relinks nothing. A build/ made earlier
# with another generator cannot be switched in place, so it is made again.
CONSTRUCTION=build
if [ -f "$CONSTRUCTION/CMakeCache.txt" ] && ! grep -q '^CMAKE_GENERATOR:INTERNAL=Ninja$' "$CONSTRUCTION/CMakeCache.txt"; then
  echo "Dossier $CONSTRUCTION/ recréé pour Ninja…"
  rm -rf "$CONSTRUCTION"
fi
WERROR="${KORVAL_WERROR:-OFF}"
source scripts/ccache.sh
# Configured once; afterwards Ninja itself re-runs CMake when a CMakeLists.txt changes.
if [ ! -f "$CONSTRUCTION/build.ninja" ] ||
  ! grep -q "^KORVAL_WERROR:BOOL=$WERROR\$" "$CONSTRUCTION/CMakeCache.txt" || lanceur_manquant "$CONSTRUCTION"; then
  echo "Configuration et construction des programmes natifs…"
  debut=$SECONDS
  # While the web build runs, CMake may find dist/ empty and warn that the asset table is
  # empty: its messages are shown only on failure. The table's file list is read again at
  # each build (CONFIGURE_DEPENDS), so the build after the web one sees the whole of dist/.
  if ! configuration=$(cmake -S . -B "$CONSTRUCTION" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DKORVAL_WERROR="$WERROR" "${LANCEUR_CCACHE[@]}" 2>&1); then
    printf '%s\n' "$configuration" | tail -n 40
    echo "Échec de la configuration des programmes natifs."
    exit 1
  fi
  duree "configuration CMake" "$debut"
fi
# construire [TARGET...]: Ninja prints the compiler's messages on its standard output: kept,
# and shown on failure.
construire() {
  local cibles=()
  (($#)) && cibles=(--target "$@")
  if ! sortie=$(cmake --build "$CONSTRUCTION" -j"$(nproc)" "${cibles[@]}" 2>&1); then
    printf '%s\n' "$sortie" | tail -n 80
    echo "Échec de la construction des programmes natifs."
    exit 1
  fi
}
debut=$SECONDS
if [ -n "$WEB_PID" ]; then
  # Every object file but the asset table's, while the web build runs.
  mapfile -t objets < <(ninja -C "$CONSTRUCTION" -t targets all | sed -n 's/^\(.*\.o\): .*/\1/p' | grep -v '_generee\.cc\.o$')
  ((${#objets[@]})) && construire "${objets[@]}"
  duree "compilation native pendant la construction web" "$debut"
  attendre_web
  debut=$SECONDS
fi
construire
if ! grep -q '^ninja: no work to do' <<<"$sortie"; then
  echo "Programmes natifs construits."
  duree "construction native" "$debut"
fi
if ((${#DUREES_PREPARATION[@]})); then
  printf '   préparation en %d s :' $((SECONDS - DEBUT_PREPARATION))
  printf ' %s ;' "${DUREES_PREPARATION[@]}"
  echo
fi
