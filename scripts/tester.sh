#!/usr/bin/env bash
# Prepares everything, then runs every suite: C++ (CTest), client (Vitest), end-to-end
# (Playwright + Chromium, desktop window under Xvfb). Ends with one line "N passed, N failed".
set -uo pipefail
cd "$(dirname "$0")/.."
# CI builds the native programs with warnings as errors.
if [ "${CI:-}" = "true" ]; then export KORVAL_WERROR="${KORVAL_WERROR:-ON}"; fi
bash scripts/preparer.sh || { echo "0 passed, 1 failed"; exit 1; }

RESULTATS=test-results
rm -rf "$RESULTATS"; mkdir -p "$RESULTATS"

# The desktop window and its scenarios need a display; give them a private Xvfb.
if [ -z "${DISPLAY:-}" ]; then
  for n in $(seq 90 120); do [ -e "/tmp/.X11-unix/X$n" ] || { ECRAN=":$n"; break; }; done
  Xvfb "$ECRAN" -screen 0 1366x900x24 -nolisten tcp >/dev/null 2>&1 &
  XVFB_PID=$!
  trap 'kill $XVFB_PID 2>/dev/null' EXIT
  export DISPLAY="$ECRAN"
  for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X${ECRAN#:}" ] && break; sleep 0.1; done
fi

echo "== Tests C++ (CTest)"
ctest --test-dir build --output-on-failure -j"$(nproc)" 2>&1 | tee "$RESULTATS/ctest.log"

echo "== Tests du client (Vitest)"
npx vitest run --config vitest.config.ts --reporter=default --reporter=json \
  --outputFile.json="$RESULTATS/unitaires.json"

echo "== Tests de bout en bout (Chromium, fenêtre de bureau)"
npx vitest run --config tests/e2e/vitest.config.ts --reporter=default --reporter=json \
  --outputFile.json="$RESULTATS/bout-en-bout.json"

node scripts/compter.mjs "$RESULTATS/ctest.log" "$RESULTATS/unitaires.json" "$RESULTATS/bout-en-bout.json"
