#!/usr/bin/env bash
# Prepares everything, then runs every check and suite: lint and format checks, C++ (CTest),
# client (Vitest), end-to-end (Playwright + Chromium, desktop window under Xvfb), the Windows build with its
# tests under wine (KORVAL_WINDOWS=0 leaves it out), the C++ tests again under
# AddressSanitizer + UBSan, and a short run of each fuzz target.
# Ends with a table of each step's duration, then one line "N passed, N failed": every test
# counts, and each check counts as one.
set -uo pipefail
cd "$(dirname "$0")/.."
DEBUT=$SECONDS
# CI builds the native programs with warnings as errors.
if [ "${CI:-}" = "true" ]; then export KORVAL_WERROR="${KORVAL_WERROR:-ON}"; fi
# Both build folders compile through ccache when it is there (see the script).
source scripts/ccache.sh
CCACHE_AVANT=$(ccache --print-stats 2>/dev/null)

# etape NAME: ends the step under way (its duration goes to the closing table) and starts NAME.
ETAPES=()
DUREES=()
ETAPE=""
DEBUT_ETAPE=$SECONDS
CHARGE_DEBUT=$(cut -d' ' -f1-3 /proc/loadavg)
etape() {
  if [ -n "$ETAPE" ]; then
    ETAPES+=("$ETAPE")
    DUREES+=($((SECONDS - DEBUT_ETAPE)))
  fi
  ETAPE=$1
  DEBUT_ETAPE=$SECONDS
  if [ -n "$ETAPE" ]; then echo "== $1 ($((SECONDS - DEBUT)) s depuis le début)"; fi
}

etape "Préparation (paquets, npm, application web, programmes natifs)"
bash scripts/preparer.sh || { echo "0 passed, 1 failed"; exit 1; }
# Again: on a new machine the preparation has just installed ccache.
source scripts/ccache.sh

RESULTATS=test-results
rm -rf "$RESULTATS"; mkdir -p "$RESULTATS"
VERIFICATIONS="$RESULTATS/verifications.txt"
: > "$VERIFICATIONS"

# verifier NAME COMMAND...: one check, one line in the report, its output in NAME.log.
verifier() {
  local nom=$1 debut=$SECONDS; shift
  echo "== $nom"
  if "$@" > "$RESULTATS/$nom.log" 2>&1; then
    echo "réussi: $nom" >> "$VERIFICATIONS"
    echo "   réussi ($((SECONDS - debut)) s)"
  else
    echo "échoué: $nom" >> "$VERIFICATIONS"
    tail -n 40 "$RESULTATS/$nom.log"
    echo "   ÉCHEC ($((SECONDS - debut)) s) — détail dans $RESULTATS/$nom.log"
  fi
}

etape "Vérifications (typage, ESLint, stylelint, Prettier, format C++)"
verifier typage npx tsc --noEmit -p tsconfig.json
verifier eslint npx eslint . --max-warnings 0
verifier stylelint npx stylelint 'client/**/*.css'
verifier format-prettier npx prettier --check .
verifier format-cpp cmake --build build --target verifier-format-cpp

# The desktop window and its scenarios need a display; give them a private Xvfb.
if [ -z "${DISPLAY:-}" ]; then
  for n in $(seq 90 120); do [ -e "/tmp/.X11-unix/X$n" ] || { ECRAN=":$n"; break; }; done
  Xvfb "$ECRAN" -screen 0 1366x900x24 -nolisten tcp >/dev/null 2>&1 &
  XVFB_PID=$!
  trap 'kill $XVFB_PID 2>/dev/null' EXIT
  export DISPLAY="$ECRAN"
  for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X${ECRAN#:}" ] && break; sleep 0.1; done
fi

etape "Tests C++ (CTest)"
ctest --test-dir build --output-on-failure -j"$(nproc)" 2>&1 | tee "$RESULTATS/ctest.log"

etape "Tests du client (Vitest)"
npx vitest run --config vitest.config.ts --reporter=default --reporter=json \
  --outputFile.json="$RESULTATS/unitaires.json"

etape "Tests de bout en bout (Chromium, fenêtre de bureau)"
npx vitest run --config tests/e2e/vitest.config.ts --reporter=default --reporter=json \
  --outputFile.json="$RESULTATS/bout-en-bout.json"

# ---- Windows (mingw-w64, tests under wine) ------------------------------------------------
# The Windows programs, cross-built with mingw-w64: each C++ test program once under wine
# (a gtest XML report each), the LAN host scenarios of Node again against the Windows host
# tool driven over HTTP from here, and the installer's round trip in a fresh prefix. On by
# default; KORVAL_WINDOWS=0 leaves them out. Nothing here passes in silence: a program that
# left no report, a scenario run that wrote none, an installer check that did not run, each
# counts as failed in the closing line.
RAPPORTS_WINDOWS=()
etapes_windows() {
  etape "Construction Windows (mingw-w64)"
  verifier construction-windows bash scripts/windows.sh construire
  grep -E '^Installateur' "$RESULTATS/construction-windows.log" | sed 's/^/   /'
  # Without a build, the steps below have nothing to run: its failure is the one counted.
  grep -q '^réussi: construction-windows$' "$VERIFICATIONS" || return 0

  local debut=$SECONDS programme
  etape "Tests C++ sous wine"
  bash scripts/windows.sh tester "$RESULTATS/wine" 2>&1 | tee "$RESULTATS/wine.log"
  while IFS= read -r programme; do
    [ -n "$programme" ] && RAPPORTS_WINDOWS+=("$RESULTATS/wine/$(basename "$programme" .exe).xml")
  done <build-windows/programmes_tests.txt
  echo "   ($((SECONDS - debut)) s)"

  debut=$SECONDS
  etape "Hôte LAN Windows (wine) piloté depuis Linux"
  # The report is written only when the run ends: a crashed or stuck run leaves none, and
  # the missing report counts as a failure.
  rm -f "$RESULTATS/hote-wine.json"
  # One file at a time: the two files would otherwise each start a Windows host under wine.
  KORVAL_E2E_FICHIERS=1 timeout -k 10 "${KORVAL_DELAI_HOTE_WINE:-900}" bash scripts/windows.sh hote npx vitest run \
    --config tests/e2e/vitest.config.ts tests/e2e/equipe/cycle.e2e.test.ts tests/e2e/secondaire/appareil.e2e.test.ts \
    --reporter=default --reporter=json --outputFile.json="$RESULTATS/hote-wine.json" 2>&1 |
    tee "$RESULTATS/hote-wine.log"
  RAPPORTS_WINDOWS+=("$RESULTATS/hote-wine.json")
  echo "   ($((SECONDS - debut)) s)"

  # The installer: silent install, the program without Edge, uninstall, reinstall. Each of
  # its checks counts; a round trip that stopped early counts once more.
  debut=$SECONDS
  etape "Installateur sous wine (préfixe neuf)"
  local installateur="$RESULTATS/installateur-wine.txt" statut=0
  bash scripts/windows.sh installateur >"$RESULTATS/installateur-wine.log" 2>&1 || statut=$?
  sed -n -e 's/^réussi: /réussi: installateur : /p' -e 's/^ÉCHEC: /échoué: installateur : /p' \
    "$RESULTATS/installateur-wine.log" >"$installateur"
  if [ "$statut" -ne 0 ] && ! grep -q '^échoué:' "$installateur"; then
    echo "échoué: installateur (arrêté, code $statut)" >>"$installateur"
  fi
  grep -E '^(ÉCHEC|Installateur)' "$RESULTATS/installateur-wine.log" | sed 's/^/   /'
  RAPPORTS_WINDOWS+=("$installateur")
  echo "   ($((SECONDS - debut)) s)"
}
if [ "${KORVAL_WINDOWS:-1}" != 0 ]; then etapes_windows; fi
# ---- end of Windows ------------------------------------------------------------------------

# One more build folder, instrumented: the C++ tests run again under ASan + UBSan. With
# clang, the same objects also carry libFuzzer's coverage, and the fuzz targets link from them.
# Only what the sanitizers watch is built there: the components that read outside input and
# manage memory and threads (LAN host with its fuzz targets, platform, asset table); the
# desktop program's own tests run in the plain build.
etape "Construction instrumentée (ASan + UBSan)"
SANITIZERS=build-sanitizers
# Warnings are errors here as in the plain build: this is the build where clang checks the
# LAN host's lock rules (-Wthread-safety).
OPTIONS_SAN=(-DKORVAL_SANITIZE=ON -DKORVAL_FENETRE=OFF -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g"
  -DKORVAL_WERROR="${KORVAL_WERROR:-OFF}")
CIBLES_SAN=(lanhost/all plateforme/all actifs/all)
if command -v clang++ >/dev/null 2>&1; then
  FUZZ=ON
  export CC=clang CXX=clang++
else
  FUZZ=OFF
  echo "clang absent : pas de passes de fuzzing."
fi
construire_sanitizers() {
  if [ ! -f "$SANITIZERS/build.ninja" ] || lanceur_manquant "$SANITIZERS"; then
    cmake -S . -B "$SANITIZERS" -G Ninja "${OPTIONS_SAN[@]}" -DKORVAL_FUZZ="$FUZZ" "${LANCEUR_CCACHE[@]}" || return 1
  fi
  cmake --build "$SANITIZERS" -j"$(nproc)" --target "${CIBLES_SAN[@]}"
}
verifier construction-sanitizers construire_sanitizers
unset CC CXX
if grep -q '^réussi: construction-sanitizers$' "$VERIFICATIONS"; then
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1
  etape "CTest instrumenté (ASan + UBSan)"
  # The test programs left out of this folder show as <programme>_NOT_BUILT.
  verifier ctest-asan-ubsan ctest --test-dir "$SANITIZERS" --output-on-failure -j"$(nproc)" -E '_NOT_BUILT$' --no-tests=error
  grep -E 'tests passed|tests failed' "$RESULTATS/ctest-asan-ubsan.log" | sed 's/^/   /'

  # Each target for a bounded time from its committed seeds; new inputs go to a scratch
  # folder, crashes to test-results/fuzz/. The targets run side by side (two cores).
  if [ "$FUZZ" = ON ]; then
    DUREE_FUZZ="${KORVAL_DUREE_FUZZ:-60}"
    mkdir -p "$RESULTATS/fuzz"
    fuzzer() {
      local cible=$1; shift
      local travail="$SANITIZERS/fuzz-travail/$cible"
      mkdir -p "$travail"
      "$SANITIZERS/lanhost/fuzz/lanhost_fuzz_$cible" -max_total_time="$DUREE_FUZZ" -timeout=10 \
        -artifact_prefix="$RESULTATS/fuzz/$cible-" "$@" "$travail" "lanhost/fuzz/corpus/$cible"
    }
    etape "Fuzzing (${DUREE_FUZZ} s par cible)"
    verifier fuzz-requete fuzzer requete &
    FUZZ_REQUETE=$!
    verifier fuzz-corps fuzzer corps -dict=lanhost/fuzz/corps.dict &
    FUZZ_CORPS=$!
    verifier fuzz-parcours fuzzer parcours &
    FUZZ_PARCOURS=$!
    # Only the fuzz runs: a bare wait would also wait for the private Xvfb started above.
    wait "$FUZZ_REQUETE" "$FUZZ_CORPS" "$FUZZ_PARCOURS"
    grep -hE '^#[0-9]+[[:space:]]+DONE' "$RESULTATS"/fuzz-*.log | sed 's/^/   /'
  fi
fi

etape ""
echo "== Durées par étape (charge moyenne sur 1, 5 et 15 min : $CHARGE_DEBUT au début, $(cut -d' ' -f1-3 /proc/loadavg) à la fin)"
for i in "${!ETAPES[@]}"; do
  printf '   %3d min %02d s  %s\n' $((DUREES[i] / 60)) $((DUREES[i] % 60)) "${ETAPES[i]}"
done
printf '   %3d min %02d s  %s\n' $(((SECONDS - DEBUT) / 60)) $(((SECONDS - DEBUT) % 60)) "Total"
if ((${#LANCEUR_CCACHE[@]})); then
  # Hits and misses of this run (the machine's other builds, if any, count too).
  ccache --print-stats 2>/dev/null | awk -v avant="$CCACHE_AVANT" '
    BEGIN { n = split(avant, l, "\n"); for (i = 1; i <= n; i++) { split(l[i], c, "\t"); a[c[1]] = c[2] } }
    { v[$1] = $2 - a[$1] }
    END { printf "   ccache : %d compilations trouvées dans le cache, %d faites\n",
            v["direct_cache_hit"] + v["preprocessed_cache_hit"], v["cache_miss"] }'
fi
echo "== Bilan"
node scripts/compter.mjs "$VERIFICATIONS" "$RESULTATS/ctest.log" "$RESULTATS/unitaires.json" \
  "$RESULTATS/bout-en-bout.json" "${RAPPORTS_WINDOWS[@]}"
