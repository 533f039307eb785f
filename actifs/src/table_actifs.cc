// Lookup and decompression over the generated table. Entries are sorted by path, so a
// lookup is a binary search; every read decompresses afresh (no cache to keep in sync
// between the window's and the LAN host's threads).
#include "korval/actifs/table_actifs.hh"

#include <zlib.h>

#include <algorithm>

#include "entrees.hh"

namespace korval::actifs {

using detail::EntreeActif;
using detail::ENTREES_ACTIFS;
using detail::NB_ENTREES_ACTIFS;

namespace {

const EntreeActif *chercher(std::string_view chemin) {
  const EntreeActif *debut = ENTREES_ACTIFS;
  const EntreeActif *fin = ENTREES_ACTIFS + NB_ENTREES_ACTIFS;
  const EntreeActif *it = std::lower_bound(
      debut, fin, chemin, [](const EntreeActif &e, std::string_view c) { return std::string_view(e.chemin) < c; });
  if (it == fin || std::string_view(it->chemin) != chemin) return nullptr;
  return it;
}

// The whole stream into exactly `taille` bytes; false unless it ends there, checksum included.
bool decompresser(const EntreeActif &e, std::string &sortie) {
  z_stream z{};
  if (inflateInit2(&z, 15 + 16) != Z_OK) return false;
  z.next_in = const_cast<Bytef *>(e.donnees);
  z.avail_in = static_cast<uInt>(e.taille_compressee);
  // One spare byte: a stream longer than announced stops there instead of ending quietly.
  sortie.resize(e.taille + 1);
  z.next_out = reinterpret_cast<Bytef *>(sortie.data());
  z.avail_out = static_cast<uInt>(sortie.size());
  const int r = inflate(&z, Z_FINISH);
  const bool ok = r == Z_STREAM_END && z.total_out == e.taille && z.avail_in == 0;
  inflateEnd(&z);
  sortie.resize(e.taille);
  return ok;
}

} // namespace

std::optional<Actif> lireActif(std::string_view chemin) {
  const EntreeActif *e = chercher(chemin);
  if (!e) return std::nullopt;
  Actif actif;
  actif.type_mime = e->type_mime;
  // A table the generator wrote is never corrupt; treat a mismatch as an absent entry
  // rather than serve truncated bytes.
  if (!decompresser(*e, actif.contenu)) return std::nullopt;
  return actif;
}

std::optional<std::string_view> lireActifGzip(std::string_view chemin) {
  const EntreeActif *e = chercher(chemin);
  if (!e) return std::nullopt;
  return std::string_view(reinterpret_cast<const char *>(e->donnees), e->taille_compressee);
}

std::vector<std::string> cheminsActifs() {
  std::vector<std::string> chemins;
  chemins.reserve(NB_ENTREES_ACTIFS);
  for (std::size_t i = 0; i < NB_ENTREES_ACTIFS; ++i) chemins.emplace_back(ENTREES_ACTIFS[i].chemin);
  return chemins;
}

} // namespace korval::actifs
