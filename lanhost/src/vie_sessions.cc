// Sessions leave the host while it runs: finished ones (revoked, logged out, expired, idle)
// leave the list and the state file within a minute, and an account keeps at most
// MAX_SESSIONS_PAR_COMPTE live ones, so that sign-ins repeated without end cost neither
// memory nor ever-longer whole writes. Called with the state lock held.
#include "api.hh"
#include "index_sessions.hh"
#include "texte.hh"

namespace korval::lanhost {

namespace {

bool sessionVivante(const Json &s, std::uint64_t t) {
  if (!s.is_object() || estVrai(s, "revoquee")) return false;
  const auto expire = membreEntierNonNegatif(s, "expire_le_ms");
  const auto activite = membreEntierNonNegatif(s, "derniere_activite_ms");
  if (!expire || *expire <= t || !activite) return false;
  return *activite >= t || t - *activite <= static_cast<std::uint64_t>(DUREE_INACTIVITE_WIFI_MS);
}

} // namespace

void elaguerSessions(EtatHoteWifi &etat, std::int64_t maintenant, bool force) {
  if (!force && etat.sessions_finies < SESSIONS_FINIES_AVANT_ELAGAGE &&
      maintenant - etat.dernier_elagage_ms < PERIODE_ELAGAGE_SESSIONS_MS)
    return;
  etat.dernier_elagage_ms = maintenant;
  etat.sessions_finies = 0;
  if (!etat.sessions.is_array()) return;
  const std::uint64_t t = maintenant < 0 ? 0 : static_cast<std::uint64_t>(maintenant);
  Json gardees = Json::array();
  for (auto &s : etat.sessions)
    if (sessionVivante(s, t)) gardees.push_back(std::move(s));
  const bool change = gardees.size() != etat.sessions.size();
  etat.sessions = std::move(gardees);
  if (!change) return;
  // Journal lines name sessions by position: the next write states the whole list again.
  reindexerSessions(etat);
  etat.suivi_ecriture.sessions_modifiees.clear();
  etat.suivi_ecriture.complete_requise = true;
}

void fairePlaceSession(EtatHoteWifi &etat, const std::string &compteId, std::int64_t maintenant) {
  if (!etat.sessions.is_array()) return;
  const std::uint64_t t = maintenant < 0 ? 0 : static_cast<std::uint64_t>(maintenant);
  std::vector<std::size_t> vivantes;
  for (std::size_t i = 0; i < etat.sessions.size(); ++i)
    if (lireTexte(etat.sessions[i], "compte_id") == compteId && sessionVivante(etat.sessions[i], t))
      vivantes.push_back(i);
  // The list is in sign-in order: the oldest go first.
  for (std::size_t k = 0; k + MAX_SESSIONS_PAR_COMPTE <= vivantes.size(); ++k) {
    etat.sessions[vivantes[k]]["revoquee"] = true;
    marquerSession(etat, vivantes[k]);
    ++etat.sessions_finies;
  }
}

} // namespace korval::lanhost
