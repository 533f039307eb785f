// The helpers kept beside EtatHoteWifi's members: the window of applied operations and the
// session index by token (see etat_hote.hh and index_sessions.hh).
#include "korval/lanhost/etat_hote.hh"

#include "api.hh"
#include "index_sessions.hh"
#include "systeme.hh"
#include "texte.hh"

namespace korval::lanhost {

void FenetreOperations::ajouter(std::string op, std::int64_t ms, std::int64_t maintenant) {
  ++m_compte[op];
  m_liste.emplace_back(std::move(op), ms);
  elaguer(maintenant);
}

void FenetreOperations::elaguer(std::int64_t maintenant) {
  const auto retirerPremier = [&] {
    const auto it = m_compte.find(m_liste.front().first);
    if (it != m_compte.end() && --it->second == 0) m_compte.erase(it);
    m_liste.pop_front();
  };
  while (m_liste.size() > MAX_OP_UUIDS_APPLIQUES) retirerPremier();
  while (!m_liste.empty() && m_liste.front().second < maintenant - DUREE_FENETRE_OPERATIONS_MS) retirerPremier();
}

void FenetreOperations::vider() {
  m_liste.clear();
  m_compte.clear();
}

std::vector<std::string> FenetreOperations::identifiants() const {
  std::vector<std::string> ids;
  ids.reserve(m_liste.size());
  for (const auto &[op, ms] : m_liste) ids.push_back(op);
  return ids;
}

namespace {

std::uint64_t rotl(std::uint64_t x, int b) { return (x << b) | (x >> (64 - b)); }

// SipHash-2-4 of the token under the index's secret key.
std::uint64_t empreinte(const std::array<std::uint64_t, 2> &cle, std::string_view texte) {
  std::uint64_t v0 = cle[0] ^ 0x736f6d6570736575ULL, v1 = cle[1] ^ 0x646f72616e646f6dULL,
                v2 = cle[0] ^ 0x6c7967656e657261ULL, v3 = cle[1] ^ 0x7465646279746573ULL;
  const auto tour = [&] {
    v0 += v1;
    v1 = rotl(v1, 13);
    v1 ^= v0;
    v0 = rotl(v0, 32);
    v2 += v3;
    v3 = rotl(v3, 16);
    v3 ^= v2;
    v0 += v3;
    v3 = rotl(v3, 21);
    v3 ^= v0;
    v2 += v1;
    v1 = rotl(v1, 17);
    v1 ^= v2;
    v2 = rotl(v2, 32);
  };
  const auto bloc = [&](std::uint64_t m) {
    v3 ^= m;
    tour();
    tour();
    v0 ^= m;
  };
  const std::size_t n = texte.size();
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t m = 0;
    for (std::size_t k = 0; k < 8; ++k)
      m |= static_cast<std::uint64_t>(static_cast<unsigned char>(texte[i + k])) << (8 * k);
    bloc(m);
  }
  std::uint64_t dernier = static_cast<std::uint64_t>(n & 0xFF) << 56;
  for (int k = 0; i + static_cast<std::size_t>(k) < n; ++k)
    dernier |= static_cast<std::uint64_t>(static_cast<unsigned char>(texte[i + static_cast<std::size_t>(k)]))
               << (8 * k);
  bloc(dernier);
  v2 ^= 0xFF;
  for (int k = 0; k < 4; ++k) tour();
  return v0 ^ v1 ^ v2 ^ v3;
}

void completerIndex(EtatHoteWifi &etat) {
  IndexSessions &index = etat.index_sessions;
  if (!index.cle_prete) {
    unsigned char octets[16];
    remplirAleatoire(octets, sizeof octets);
    for (int k = 0; k < 2; ++k) {
      std::uint64_t v = 0;
      for (int o = 0; o < 8; ++o) v |= static_cast<std::uint64_t>(octets[k * 8 + o]) << (8 * o);
      index.cle[static_cast<std::size_t>(k)] = v;
    }
    index.cle_prete = true;
  }
  if (!etat.sessions.is_array()) return;
  if (index.indexees > etat.sessions.size()) {
    index.positions.clear();
    index.indexees = 0;
  }
  for (; index.indexees < etat.sessions.size(); ++index.indexees) {
    const std::string jeton = lireTexte(etat.sessions[index.indexees], "token");
    if (!jeton.empty()) index.positions[empreinte(index.cle, jeton)].push_back(index.indexees);
  }
}

} // namespace

std::uint64_t empreinteSip(const std::array<std::uint64_t, 2> &cle, std::string_view texte) {
  return empreinte(cle, texte);
}

void reindexerSessions(EtatHoteWifi &etat) {
  etat.index_sessions.positions.clear();
  etat.index_sessions.indexees = 0;
}

std::vector<std::size_t> sessionsDuJeton(EtatHoteWifi &etat, std::string_view jeton) {
  std::vector<std::size_t> trouvees;
  if (jeton.empty()) return trouvees;
  completerIndex(etat);
  const auto it = etat.index_sessions.positions.find(empreinte(etat.index_sessions.cle, jeton));
  if (it == etat.index_sessions.positions.end()) return trouvees;
  for (const std::size_t i : it->second) {
    const std::string stocke = lireTexte(etat.sessions[i], "token");
    if (!stocke.empty() && egauxTempsConstant(stocke, jeton)) trouvees.push_back(i);
  }
  return trouvees;
}

} // namespace korval::lanhost
