// Layout of the generated table (see outils/generer_table_actifs.cc): one entry per file of
// the web build, its bytes as one gzip member, in ascending path order.
#pragma once
#include <cstddef>

namespace korval::actifs::detail {

struct EntreeActif {
  const char *chemin;
  const char *type_mime;
  const unsigned char *donnees; // gzip stream (RFC 1952)
  std::size_t taille_compressee;
  std::size_t taille; // decompressed
};

extern const EntreeActif *const ENTREES_ACTIFS;
extern const std::size_t NB_ENTREES_ACTIFS;

} // namespace korval::actifs::detail
