// Lookup and decompression over the generated table. Entries are sorted by path, so a
// lookup is a binary search; every read decompresses afresh (no cache to keep in sync
// between the window's and the LAN host's threads).
#include "korval/actifs/table_actifs.hh"

#include <brotli/decode.h>

#include <algorithm>
#include <cstring>

#include "entrees.hh"

namespace korval::actifs {

using detail::EntreeActif;
using detail::ENTREES_ACTIFS;
using detail::NB_ENTREES_ACTIFS;

std::optional<Actif> lireActif(std::string_view chemin) {
  const EntreeActif *debut = ENTREES_ACTIFS;
  const EntreeActif *fin = ENTREES_ACTIFS + NB_ENTREES_ACTIFS;
  const EntreeActif *it = std::lower_bound(
      debut, fin, chemin, [](const EntreeActif &e, std::string_view c) { return std::string_view(e.chemin) < c; });
  if (it == fin || std::string_view(it->chemin) != chemin) return std::nullopt;

  Actif actif;
  actif.type_mime = it->type_mime;
  actif.contenu.resize(it->taille);
  std::size_t taille = it->taille;
  const BrotliDecoderResult r = BrotliDecoderDecompress(it->taille_compressee, it->donnees, &taille,
                                                        reinterpret_cast<std::uint8_t *>(actif.contenu.data()));
  // A table the generator wrote is never corrupt; treat a mismatch as an absent entry
  // rather than serve truncated bytes.
  if (r != BROTLI_DECODER_RESULT_SUCCESS || taille != it->taille) return std::nullopt;
  return actif;
}

std::vector<std::string> cheminsActifs() {
  std::vector<std::string> chemins;
  chemins.reserve(NB_ENTREES_ACTIFS);
  for (std::size_t i = 0; i < NB_ENTREES_ACTIFS; ++i) chemins.emplace_back(ENTREES_ACTIFS[i].chemin);
  return chemins;
}

} // namespace korval::actifs
