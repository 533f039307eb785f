// The API handlers over EtatHoteWifi. Every function here is called with the state lock held
// and returns the response to write once the lock is released; `enregistrer` writes the
// state file at the points where the host records its state.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include "korval/lanhost/etat_hote.hh"
#include "reponse.hh"

namespace korval::lanhost {

constexpr std::int64_t DUREE_SESSION_MS = 86'400'000;
constexpr std::int64_t DUREE_INACTIVITE_WIFI_MS = 300'000;
constexpr std::size_t LONGUEUR_MAX_LIBELLE_APPAREIL = 80;
// Applied operation ids are kept for a session's whole life, within a hard cap.
constexpr std::int64_t DUREE_FENETRE_OPERATIONS_MS = DUREE_SESSION_MS;
constexpr std::size_t MAX_OP_UUIDS_APPLIQUES = 50'000;

inline constexpr std::string_view MESSAGE_DISQUE_EN_ECHEC =
    "L'appareil principal ne peut pas enregistrer ce changement (disque plein ou inaccessible). Il reste sur cet "
    "appareil et sera renvoyé plus tard.";

struct ContexteApi {
  EtatHoteWifi &etat;
  std::int64_t maintenant;
  std::function<void()> enregistrer; // state file; may be empty
  std::string adresse = {};          // the device's address, for the sign-in limiter
};

// Sessions and snapshot.
Json compteSansSecrets(const Json &compte);
Json sessionsActives(const EtatHoteWifi &etat, std::int64_t maintenant);
std::string decrireEtatServeur(const EtatHoteWifi &etat, bool actif, std::int64_t maintenant);
void appliquerSnapshot(EtatHoteWifi &etat, const Json &snapshot);
std::string genererJeton();

struct Authentification {
  bool ok = false;
  Json compte;            // copy of the account when ok
  std::uint16_t code = 0; // refusal otherwise
  std::string message;
};
Authentification authentifierSession(EtatHoteWifi &etat, std::string_view jeton, std::int64_t maintenant);

Reponse routeInfo(const EtatHoteWifi &etat);
Reponse routeSalt(EtatHoteWifi &etat, std::string_view requete, const std::string &adresse = {},
                  std::int64_t maintenant = 0);
Reponse routeRejoindre(ContexteApi &ctx, std::string_view corps);
Reponse routeLogin(ContexteApi &ctx, std::string_view corps);
// The snapshot answer's parts shared across answers (see CacheSnapshot); built when missing.
void completerCacheSnapshot(EtatHoteWifi &etat);
void invaliderCacheSnapshot(EtatHoteWifi &etat);
// Pending changes laid over a table map, oldest first, as a publication does; the names of
// the tables they touched.
std::set<std::string> rejouerChangements(std::map<std::string, Json> &tables, const Json &mutations);
Reponse routeLogout(ContexteApi &ctx, std::string_view jeton);
Reponse routeSnapshot(ContexteApi &ctx, std::string_view jeton);

// Changes.
Reponse accepterChangement(ContexteApi &ctx, std::string_view jeton, std::string_view corps);
// What the principal pulls: every pending change (they stay until confirmed) and the cursor.
Json tirerChangements(EtatHoteWifi &etat, std::int64_t maintenant);
std::string curseurChangements(EtatHoteWifi &etat);
// The changes up to the cursor leave; how many. A cursor of another instance drops nothing.
std::size_t confirmerChangements(EtatHoteWifi &etat, std::string_view curseur);
// After a load: changes without a number (an older file) get the next ones.
void numeroterChangements(EtatHoteWifi &etat, std::uint64_t dejaDonne);

// Session life (vie_sessions.cc).
constexpr std::size_t MAX_SESSIONS_PAR_COMPTE = 20;
constexpr std::int64_t PERIODE_ELAGAGE_SESSIONS_MS = 60'000;
constexpr std::size_t SESSIONS_FINIES_AVANT_ELAGAGE = 64;
// Finished sessions leave the list, at most once a minute unless many were ended since.
void elaguerSessions(EtatHoteWifi &etat, std::int64_t maintenant, bool force = false);
// Before a sign-in adds one: the account's oldest live sessions end, leaving room for it.
void fairePlaceSession(EtatHoteWifi &etat, const std::string &compteId, std::int64_t maintenant);

// Revocation by the principal or a logout: every session with that token is finished.
// false when no session has it.
bool revoquerSession(EtatHoteWifi &etat, std::string_view jeton);

} // namespace korval::lanhost
