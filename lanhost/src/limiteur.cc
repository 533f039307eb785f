// Sign-in limiter (see limiteur.hh).
#include "limiteur.hh"

#include <algorithm>

namespace korval::lanhost {

std::int64_t resteBloque(const std::map<std::string, EchecsConnexion> &table, const std::string &cle,
                         std::int64_t maintenant) {
  if (cle.empty()) return 0;
  const auto it = table.find(cle);
  return it == table.end() ? 0 : std::max<std::int64_t>(0, it->second.bloque_jusqua - maintenant);
}

void compterEchec(std::map<std::string, EchecsConnexion> &table, const std::string &cle, std::int64_t maintenant) {
  if (cle.empty()) return;
  if (table.size() >= MAX_ENTREES_LIMITEUR && !table.count(cle)) {
    // Guesses spread over many names must not grow the table without end: drop the quiet ones.
    std::erase_if(table, [&](const auto &e) {
      return e.second.bloque_jusqua <= maintenant && maintenant - e.second.dernier > PREMIER_BLOCAGE_MS;
    });
    if (table.size() >= MAX_ENTREES_LIMITEUR) return;
  }
  EchecsConnexion &e = table[cle];
  if (e.bloque_jusqua <= maintenant && maintenant - e.dernier > OUBLI_ECHECS_MS) e = EchecsConnexion{};
  e.dernier = maintenant;
  if (++e.echecs < ECHECS_AVANT_BLOCAGE) return;
  const std::int64_t delai = std::min(BLOCAGE_MAX_MS, PREMIER_BLOCAGE_MS << std::min<std::uint32_t>(e.blocages, 10));
  e.bloque_jusqua = maintenant + delai;
  ++e.blocages;
}

std::string texteAttente(std::int64_t ms) {
  const std::int64_t secondes = std::max<std::int64_t>(1, (ms + 999) / 1000);
  if (secondes < 60) return std::to_string(secondes) + (secondes == 1 ? " seconde" : " secondes");
  const std::int64_t minutes = (secondes + 59) / 60;
  return std::to_string(minutes) + (minutes == 1 ? " minute" : " minutes");
}

std::optional<Reponse> refusLimiteur(const EtatHoteWifi &etat, const std::string &identifiant,
                                     const std::string &adresse, std::int64_t maintenant) {
  const std::int64_t compte = resteBloque(etat.echecs_par_compte, identifiant, maintenant);
  const std::int64_t poste = resteBloque(etat.echecs_par_adresse, adresse, maintenant);
  if (compte == 0 && poste == 0) return std::nullopt;
  const std::string sujet = compte >= poste ? "pour ce compte" : "depuis cet appareil";
  return refus(429, "Trop de tentatives de connexion incorrectes " + sujet + ". Réessayez dans " +
                        texteAttente(std::max(compte, poste)) + ".");
}

void noterEchecConnexion(EtatHoteWifi &etat, const std::string &identifiant, const std::string &adresse,
                         std::int64_t maintenant) {
  compterEchec(etat.echecs_par_compte, identifiant, maintenant);
  compterEchec(etat.echecs_par_adresse, adresse, maintenant);
}

void noterSuccesConnexion(EtatHoteWifi &etat, const std::string &identifiant, const std::string &adresse) {
  etat.echecs_par_compte.erase(identifiant);
  etat.echecs_par_adresse.erase(adresse);
}

} // namespace korval::lanhost
