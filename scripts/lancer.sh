#!/usr/bin/env bash
# Prepares everything, then opens the desktop window.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/preparer.sh
PROGRAMME=build/shell/korval-santelia
if [ ! -x "$PROGRAMME" ]; then
  # The window is not built yet: serve the web application as the LAN host would.
  echo "Fenêtre de bureau indisponible ; application web servie sur http://127.0.0.1:4173/"
  exec npx vite preview --port 4173 --strictPort --host 127.0.0.1
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "Aucun écran détecté. Pour lancer la fenêtre sans écran :"
  echo "  xvfb-run -a -s '-screen 0 1280x900x24' $PROGRAMME"
  exit 1
fi
exec "$PROGRAMME"
