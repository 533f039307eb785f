# Sourced by preparer.sh and tester.sh: the compiler cache, when ccache is installed.
# The cache lives outside the clone (ccache's own folder, ~/.cache/ccache unless CCACHE_DIR
# says otherwise), so a fresh clone on the same machine finds what any earlier clone compiled.
# Paths under the clone are rewritten relative to each build folder and the build folder
# itself is left out of the hash: clones in different folders share their entries.
LANCEUR_CCACHE=()
if command -v ccache >/dev/null 2>&1; then
  export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}" CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-true}"
  LANCEUR_CCACHE=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

# lanceur_manquant DOSSIER: true when ccache is there but the build folder was configured without it.
lanceur_manquant() {
  ((${#LANCEUR_CCACHE[@]})) && ! grep -q '^CMAKE_CXX_COMPILER_LAUNCHER:[A-Z]*=ccache$' "$1/CMakeCache.txt"
}
