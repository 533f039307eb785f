// glibc: fixed thresholds instead of the dynamic ones, which only move after a large block has
// already been mapped and released once. Other C libraries keep their own policy.
#include "korval/plateforme/memoire.hh"

#include <cstdlib>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace korval::plateforme {

void garderMemoireLiberee() {
#if defined(__GLIBC__)
  // Blocks below this come from the heap and are reused: a publication's text, its parser's
  // buffers and its tree nodes. glibc refuses a threshold above 32 MiB on 64-bit systems.
  mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
  // Free memory at the heap's top goes back to the system only beyond this.
  mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
#endif
}

} // namespace korval::plateforme
