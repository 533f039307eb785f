// Sign-in limiter: after ECHECS_AVANT_BLOCAGE failed sign-ins for one account or from one
// address, attempts are refused for a delay that starts at 30 s and doubles up to 15 min
// with each further failure; a success clears both counters. It answers before any account
// is looked at, so a guesser gets nothing from the host, nor from the salt that the device
// would hash with. Pure over EtatHoteWifi and a time; called with the state lock held.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "korval/lanhost/etat_hote.hh"
#include "reponse.hh"

namespace korval::lanhost {

constexpr std::uint32_t ECHECS_AVANT_BLOCAGE = 5;
constexpr std::int64_t PREMIER_BLOCAGE_MS = 30'000;
constexpr std::int64_t BLOCAGE_MAX_MS = 900'000;
// A count left alone that long (and not blocking) starts again from zero.
constexpr std::int64_t OUBLI_ECHECS_MS = 3'600'000;
constexpr std::size_t MAX_ENTREES_LIMITEUR = 10'000;

// One table of failure counters (by account, address, device…): what is left of its block, and
// one more failure (5 failures, then 30 s doubling up to 15 min). An empty key counts nothing.
std::int64_t resteBloque(const std::map<std::string, EchecsConnexion> &table, const std::string &cle,
                         std::int64_t maintenant);
void compterEchec(std::map<std::string, EchecsConnexion> &table, const std::string &cle, std::int64_t maintenant);

// The refusal (429) while the account or the address is blocked.
std::optional<Reponse> refusLimiteur(const EtatHoteWifi &etat, const std::string &identifiant,
                                     const std::string &adresse, std::int64_t maintenant);
// `identifiant` empty: the failure counts for the address only (an unknown identifier).
void noterEchecConnexion(EtatHoteWifi &etat, const std::string &identifiant, const std::string &adresse,
                         std::int64_t maintenant);
void noterSuccesConnexion(EtatHoteWifi &etat, const std::string &identifiant, const std::string &adresse);

// "30 secondes", "1 minute", "15 minutes": the wait, rounded up.
std::string texteAttente(std::int64_t ms);

} // namespace korval::lanhost
