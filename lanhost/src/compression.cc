// gzip answers (see compression.hh).
#include "compression.hh"

#include <algorithm>
#include <stdexcept>
#include <zlib.h>

#include "korval/plateforme/verrou.hh"

namespace korval::lanhost {

namespace {

constexpr int NIVEAU = 6;
constexpr std::size_t TAILLE_PARTAGE_MIN = 256 * 1024;
constexpr std::size_t MORCEAU = 1 << 20; // zlib counts in 32-bit units

// One raw deflate stream, fed in chunks; `fin` is Z_SYNC_FLUSH or Z_FINISH.
class Deflateur {
public:
  Deflateur() {
    if (deflateInit2(&m_z, NIVEAU, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
      throw std::runtime_error("deflateInit2");
  }
  ~Deflateur() { deflateEnd(&m_z); }
  Deflateur(const Deflateur &) = delete;
  Deflateur &operator=(const Deflateur &) = delete;

  void ajouter(std::string_view texte, std::string &sortie) {
    while (texte.size() > MORCEAU) {
      pousser(texte.substr(0, MORCEAU), Z_NO_FLUSH, sortie);
      texte.remove_prefix(MORCEAU);
    }
    pousser(texte, Z_NO_FLUSH, sortie);
  }
  void finir(int fin, std::string &sortie) { pousser({}, fin, sortie); }

private:
  void pousser(std::string_view texte, int mode, std::string &sortie) {
    m_z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(texte.data()));
    m_z.avail_in = static_cast<uInt>(texte.size());
    unsigned char tampon[65536];
    do {
      m_z.next_out = tampon;
      m_z.avail_out = sizeof tampon;
      const int r = deflate(&m_z, mode);
      if (r == Z_STREAM_ERROR) throw std::runtime_error("deflate");
      sortie.append(reinterpret_cast<const char *>(tampon), sizeof tampon - m_z.avail_out);
    } while (m_z.avail_out == 0 || m_z.avail_in > 0);
  }
  z_stream m_z{};
};

std::uint32_t crcDe(std::uint32_t crc, std::string_view texte) {
  uLong c = crc;
  while (!texte.empty()) {
    const auto n = std::min(texte.size(), MORCEAU);
    c = crc32(c, reinterpret_cast<const Bytef *>(texte.data()), static_cast<uInt>(n));
    texte.remove_prefix(n);
  }
  return static_cast<std::uint32_t>(c);
}

constexpr char TETE_GZIP[] = {'\x1f', '\x8b', '\x08', '\x00', '\x00', '\x00', '\x00', '\x00', '\x00', '\xff'};

std::string queueGzip(std::uint32_t crc, std::uint64_t longueur) {
  std::string q(8, '\0');
  const auto taille = static_cast<std::uint32_t>(longueur & 0xFFFFFFFFu);
  for (int i = 0; i < 4; ++i) {
    q[static_cast<std::size_t>(i)] = static_cast<char>((crc >> (8 * i)) & 0xFF);
    q[static_cast<std::size_t>(i + 4)] = static_cast<char>((taille >> (8 * i)) & 0xFF);
  }
  return q;
}

// The last shared parts compressed, kept with the parts themselves so that identity stays
// meaningful (a freed text's address could be reused by another).
struct CacheGzip {
  plateforme::Verrou verrou;
  plateforme::Condition pret;
  bool enCours GUARDED_BY(verrou) = false;
  std::vector<std::shared_ptr<const std::string>> cle GUARDED_BY(verrou);
  std::shared_ptr<const DeflateFinal> valeur GUARDED_BY(verrou);
};

CacheGzip &cacheGzip() {
  static CacheGzip c;
  return c;
}

bool memesParties(const std::vector<std::shared_ptr<const std::string>> &a,
                  const std::vector<std::shared_ptr<const std::string>> &b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) return false;
  return true;
}

// The compression itself runs without the lock, so that the requests for other parts, or
// for the cached ones, are not held behind it.
std::shared_ptr<const DeflateFinal> partageCompresse(const std::vector<std::shared_ptr<const std::string>> &parties) {
  CacheGzip &c = cacheGzip();
  {
    plateforme::Garde garde(c.verrou);
    for (;;) {
      if (c.valeur && memesParties(c.cle, parties)) return c.valeur;
      if (!c.enCours) break;
      c.pret.attendre(c.verrou);
    }
    c.enCours = true;
  }
  std::shared_ptr<const DeflateFinal> valeur;
  try {
    valeur = std::make_shared<const DeflateFinal>(deflaterFinal(parties));
  } catch (...) {
    plateforme::Garde garde(c.verrou);
    c.enCours = false;
    c.pret.reveillerTous();
    throw;
  }
  plateforme::Garde garde(c.verrou);
  c.cle = parties;
  c.valeur = valeur;
  c.enCours = false;
  c.pret.reveillerTous();
  return valeur;
}

} // namespace

DeflateFinal deflaterFinal(const std::vector<std::shared_ptr<const std::string>> &parties) {
  DeflateFinal d;
  Deflateur z;
  for (const auto &p : parties) {
    z.ajouter(*p, d.octets);
    d.crc = crcDe(d.crc, *p);
    d.longueur += p->size();
  }
  z.finir(Z_FINISH, d.octets);
  return d;
}

std::string gzip(std::string_view texte) {
  std::string sortie(TETE_GZIP, sizeof TETE_GZIP);
  Deflateur z;
  z.ajouter(texte, sortie);
  z.finir(Z_FINISH, sortie);
  sortie += queueGzip(crcDe(0, texte), texte.size());
  return sortie;
}

void compresserReponse(Reponse &reponse) {
  // A small answer (a delta, a refusal) is compressed whole, and leaves the cache alone.
  if (reponse.longueur() < TAILLE_PARTAGE_MIN) {
    reponse.corps = gzip(reponse.texte());
    reponse.suite.clear();
  } else {
    const auto partage = partageCompresse(reponse.suite);
    std::string tete(TETE_GZIP, sizeof TETE_GZIP);
    Deflateur z;
    z.ajouter(reponse.corps, tete);
    z.finir(Z_SYNC_FLUSH, tete);
    const auto crcTete = crcDe(0, reponse.corps);
    const auto crc =
        static_cast<std::uint32_t>(crc32_combine(crcTete, partage->crc, static_cast<z_off_t>(partage->longueur)));
    const std::uint64_t longueur = reponse.corps.size() + partage->longueur;
    reponse.corps = std::move(tete);
    // The compressed shared text is handed out as it is, without a copy.
    reponse.suite = {std::shared_ptr<const std::string>(partage, &partage->octets),
                     std::make_shared<const std::string>(queueGzip(crc, longueur))};
  }
  reponse.entetes.emplace_back("Content-Encoding", "gzip");
}

} // namespace korval::lanhost
