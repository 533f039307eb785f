// Sign-in guessing, device credentials and the host's secret (see garde.hh).
#include "garde.hh"

#include <algorithm>
#include <array>
#include <vector>

#include "index_sessions.hh"
#include "limiteur.hh"
#include "systeme.hh"
#include "texte.hh"

namespace korval::lanhost {

namespace {

std::string hex(const unsigned char *octets, std::size_t n) {
  static constexpr char HEX[] = "0123456789abcdef";
  std::string r;
  r.reserve(n * 2);
  for (std::size_t i = 0; i < n; ++i) {
    r += HEX[octets[i] >> 4];
    r += HEX[octets[i] & 0x0F];
  }
  return r;
}

std::string hex64(std::uint64_t v) {
  unsigned char o[8];
  for (int i = 0; i < 8; ++i) o[i] = static_cast<unsigned char>(v >> (56 - 8 * i));
  return hex(o, 8);
}

std::string aleatoireHex(std::size_t octets) {
  std::vector<unsigned char> t(octets);
  remplirAleatoire(t.data(), t.size());
  return hex(t.data(), t.size());
}

// Two SipHash keys from the 32-byte secret.
std::array<std::array<std::uint64_t, 2>, 2> cles(EtatHoteWifi &etat) {
  assurerIdentiteHote(etat);
  std::array<std::array<std::uint64_t, 2>, 2> k{};
  for (std::size_t i = 0; i < 4; ++i) {
    const std::string morceau = etat.secret_hote.substr(i * 16, 16);
    k[i / 2][i % 2] = std::stoull(morceau, nullptr, 16);
  }
  return k;
}

// 128 bits keyed by the secret, over a text that names what it is for.
std::string code128(EtatHoteWifi &etat, const std::string &texte) {
  const auto k = cles(etat);
  return hex64(empreinteSip(k[0], texte)) + hex64(empreinteSip(k[1], texte));
}

bool estHex(const std::string &s, std::size_t n) {
  return s.size() == n &&
         std::all_of(s.begin(), s.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// A slow allowance, brought up to date at each look.
QuotaCompte &quota(std::map<std::string, QuotaCompte> &table, const std::string &cle, double max, std::int64_t recharge,
                   std::int64_t maintenant) {
  if (table.size() >= MAX_ENTREES_LIMITEUR && !table.count(cle))
    std::erase_if(table, [&](const auto &e) {
      return e.second.jetons + double(maintenant - e.second.maj) / double(recharge) >= max;
    });
  auto [it, nouveau] = table.try_emplace(cle, QuotaCompte{max, maintenant});
  QuotaCompte &q = it->second;
  if (!nouveau && maintenant > q.maj)
    q.jetons = std::min(max, q.jetons + double(maintenant - q.maj) / double(recharge));
  q.maj = std::max(q.maj, maintenant);
  return q;
}

std::int64_t attenteJeton(const QuotaCompte &q, std::int64_t recharge) {
  return static_cast<std::int64_t>((1.0 - q.jetons) * double(recharge)) + 1;
}

std::string cleCompteAdresse(const Tentative &t) { return t.identifiant + "\n" + t.adresse; }
std::string cleTentative(const Tentative &t) {
  return t.identifiant + "\n" + (t.appareil.empty() ? "adresse:" + t.adresse : "appareil:" + t.appareil);
}

Reponse tropDeTentatives(const std::string &sujet, std::int64_t attente) {
  return refus(429, "Trop de tentatives de connexion incorrectes " + sujet + ". Réessayez dans " +
                        texteAttente(attente) + ".");
}

} // namespace

void assurerIdentiteHote(EtatHoteWifi &etat) {
  if (!estHex(etat.secret_hote, 64)) etat.secret_hote = aleatoireHex(32);
  if (etat.instance.empty()) etat.instance = aleatoireHex(8);
}

std::string emettreJetonAppareil(EtatHoteWifi &etat, const std::string &compteId) {
  const std::string id = aleatoireHex(12);
  return id + "." + code128(etat, "appareil\n" + compteId + "\n" + id);
}

std::string appareilDuJeton(EtatHoteWifi &etat, const std::string &compteId, const std::string &jeton) {
  const auto point = jeton.find('.');
  if (compteId.empty() || point != 24 || !estHex(jeton.substr(0, 24), 24)) return {};
  const std::string id = jeton.substr(0, point);
  return egauxTempsConstant(jeton.substr(point + 1), code128(etat, "appareil\n" + compteId + "\n" + id))
             ? id
             : std::string();
}

std::string selDeSubstitution(EtatHoteWifi &etat, const std::string &identifiant) {
  return code128(etat, "sel\n" + identifiant);
}

// A live invitation the owner made for this account (reserved by a join or not yet used).
bool invitationOuverte(const EtatHoteWifi &etat, const Json &compte, const std::string &saisi,
                       std::int64_t maintenant) {
  const std::string code(rogner(saisi));
  if (code.empty() || !etat.invitations.is_array()) return false;
  const std::string id = lireTexte(compte, "id");
  const std::string identifiant = minusculesUnicode(lireTexte(compte, "identifiant"));
  for (const auto &inv : etat.invitations) {
    if (!inv.is_object() || lireTexte(inv, "code") != code) continue;
    const std::string statut = lireTexte(inv, "statut");
    const auto expire = membreEntierNonNegatif(inv, "expire_le_ms");
    const bool pourLui = (!id.empty() && lireTexte(inv, "collaborateur_id") == id) ||
                         (!identifiant.empty() && minusculesUnicode(lireTexte(inv, "identifiant")) == identifiant);
    if (pourLui && statut != "consommee" && statut != "annulee" && statut != "expiree" &&
        (!expire || *expire == 0 || static_cast<std::int64_t>(*expire) >= maintenant))
      return true;
  }
  return false;
}

std::optional<Reponse> refusConnexion(EtatHoteWifi &etat, const Tentative &t, std::int64_t maintenant) {
  GardeConnexion &g = etat.garde;
  if (g.bloques.count("adresse:" + t.adresse) || (!t.appareil.empty() && g.bloques.count("appareil:" + t.appareil)))
    return refus(403, MESSAGE_APPAREIL_BLOQUE);
  // A known device is judged on its own failures only.
  if (!t.appareil.empty()) {
    if (const auto reste = resteBloque(g.par_appareil, t.appareil, maintenant))
      return tropDeTentatives("depuis cet appareil", reste);
    return std::nullopt;
  }
  const std::int64_t poste = std::max(resteBloque(etat.echecs_par_adresse, t.adresse, maintenant),
                                      resteBloque(g.par_compte_adresse, cleCompteAdresse(t), maintenant));
  if (poste > 0) return tropDeTentatives("depuis cet appareil", poste);
  if (t.invitation) return std::nullopt;
  const QuotaCompte &q = quota(g.quotas, t.identifiant, QUOTA_COMPTE_MAX, QUOTA_RECHARGE_MS, maintenant);
  if (q.jetons < 1) return tropDeTentatives("pour ce compte", attenteJeton(q, QUOTA_RECHARGE_MS));
  return std::nullopt;
}

void noterEchec(EtatHoteWifi &etat, const Tentative &t, std::int64_t maintenant) {
  GardeConnexion &g = etat.garde;
  if (!t.appareil.empty()) {
    compterEchec(g.par_appareil, t.appareil, maintenant);
  } else {
    compterEchec(etat.echecs_par_adresse, t.adresse, maintenant);
    compterEchec(g.par_compte_adresse, cleCompteAdresse(t), maintenant);
  }
  if (t.appareil.empty() && !t.invitation) {
    QuotaCompte &q = quota(g.quotas, t.identifiant, QUOTA_COMPTE_MAX, QUOTA_RECHARGE_MS, maintenant);
    q.jetons = std::max(0.0, q.jetons - 1);
  }
  const std::string cle = cleTentative(t);
  if (g.tentatives.size() >= MAX_TENTATIVES_SUIVIES && !g.tentatives.count(cle)) {
    const auto ancienne = std::min_element(g.tentatives.begin(), g.tentatives.end(), [](const auto &a, const auto &b) {
      return a.second.dernier < b.second.dernier;
    });
    g.tentatives.erase(ancienne);
  }
  TentativesAppareil &suivi = g.tentatives[cle];
  suivi.identifiant = t.identifiant;
  suivi.adresse = t.adresse;
  suivi.appareil = t.libelle.empty() ? t.adresse : t.libelle;
  ++suivi.echecs;
  suivi.dernier = maintenant;
}

void noterSucces(EtatHoteWifi &etat, const Tentative &t) {
  GardeConnexion &g = etat.garde;
  g.tentatives.erase(cleTentative(t));
  if (!t.appareil.empty()) {
    g.par_appareil.erase(t.appareil);
    return;
  }
  etat.echecs_par_adresse.erase(t.adresse);
  g.par_compte_adresse.erase(cleCompteAdresse(t));
}

std::optional<Reponse> refusSel(EtatHoteWifi &etat, const std::string &adresse, std::int64_t maintenant) {
  GardeConnexion &g = etat.garde;
  if (g.bloques.count("adresse:" + adresse)) return refus(403, MESSAGE_APPAREIL_BLOQUE);
  if (const auto reste = resteBloque(etat.echecs_par_adresse, adresse, maintenant))
    return tropDeTentatives("depuis cet appareil", reste);
  QuotaCompte &q = quota(g.sel_par_adresse, adresse, SEL_MAX, SEL_RECHARGE_MS, maintenant);
  if (q.jetons < 1) return tropDeTentatives("depuis cet appareil", attenteJeton(q, SEL_RECHARGE_MS));
  q.jetons -= 1;
  return std::nullopt;
}

Json tentativesAMontrer(const EtatHoteWifi &etat) {
  std::vector<std::pair<std::string, const TentativesAppareil *>> liste;
  for (const auto &[cle, t] : etat.garde.tentatives)
    if (t.echecs >= ECHECS_AVANT_SIGNALEMENT) liste.emplace_back(cle, &t);
  std::sort(liste.begin(), liste.end(),
            [](const auto &a, const auto &b) { return a.second->dernier > b.second->dernier; });
  Json r = Json::array();
  for (const auto &[cle, t] : liste) {
    if (r.size() >= 20) break;
    const std::string bloc = cle.substr(cle.find('\n') + 1);
    r.push_back(Json{{"adresse", t->adresse},
                     {"appareil", t->appareil},
                     {"bloque", etat.garde.bloques.count(bloc) != 0},
                     {"cle", bloc},
                     {"dernier_ms", t->dernier},
                     {"echecs", t->echecs},
                     {"identifiant", t->identifiant}});
  }
  return r;
}

bool bloquerAppareil(EtatHoteWifi &etat, const std::string &cle) {
  const bool forme = (cle.rfind("adresse:", 0) == 0 && cle.size() > 8) ||
                     (cle.rfind("appareil:", 0) == 0 && estHex(cle.substr(9), 24));
  if (!forme) return false;
  etat.garde.bloques.insert(cle);
  return true;
}

bool debloquerAppareil(EtatHoteWifi &etat, const std::string &cle) {
  GardeConnexion &g = etat.garde;
  if (g.bloques.erase(cle) == 0) return false;
  std::erase_if(g.tentatives, [&](const auto &e) { return e.first.substr(e.first.find('\n') + 1) == cle; });
  if (cle.rfind("appareil:", 0) == 0) {
    g.par_appareil.erase(cle.substr(9));
  } else {
    const std::string adresse = cle.substr(8);
    etat.echecs_par_adresse.erase(adresse);
    std::erase_if(g.par_compte_adresse,
                  [&](const auto &e) { return e.first.substr(e.first.find('\n') + 1) == adresse; });
  }
  return true;
}

} // namespace korval::lanhost
