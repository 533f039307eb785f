#!/usr/bin/env bash
# Installs what is missing (Debian packages, npm packages) and builds everything:
# the web application into dist/, then the native programs into build/.
# Idempotent and quiet when everything is already there.
set -euo pipefail
cd "$(dirname "$0")/.."

PAQUETS=(build-essential cmake pkg-config git
  libgtest-dev libgmock-dev nlohmann-json3-dev libbrotli-dev libicu-dev libwebkit2gtk-4.1-dev
  chromium xvfb xauth x11-utils imagemagick poppler-utils)
command -v node >/dev/null 2>&1 || PAQUETS+=(nodejs npm)

manquants=()
for p in "${PAQUETS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || manquants+=("$p")
done
if ((${#manquants[@]})); then
  echo "Installation des paquets manquants : ${manquants[*]}"
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${manquants[@]}" >/dev/null
fi

# npm ci only when the lock file changed since the last install.
empreinte=$(sha256sum package-lock.json | cut -d' ' -f1)
if [ ! -f node_modules/.korval-lock ] || [ "$(cat node_modules/.korval-lock)" != "$empreinte" ]; then
  echo "Installation des dépendances npm…"
  npm ci --no-audit --no-fund --loglevel=error >/dev/null
  echo "$empreinte" > node_modules/.korval-lock
fi

echo "Construction de l'application web…"
npx vite build --logLevel error

echo "Construction des programmes natifs…"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVAL_WERROR="${KORVAL_WERROR:-OFF}" >/dev/null
cmake --build build -j"$(nproc)" -- --no-print-directory >/dev/null
