// Sign-in guessing without locking the right user out (see GardeConnexion in etat_hote.hh),
// the host's own secret, what it keys (device credentials, the stand-in salt of an unknown
// identifier) and the owner's view of repeated failures. Pure over EtatHoteWifi and a time;
// called with the state lock held.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "korval/lanhost/etat_hote.hh"
#include "reponse.hh"

namespace korval::lanhost {

// A device without a credential: this many guesses at once against one account, then one
// every QUOTA_RECHARGE_MS, whatever the addresses (at most 100 a day).
constexpr double QUOTA_COMPTE_MAX = 10;
constexpr std::int64_t QUOTA_RECHARGE_MS = 960'000;
// Salt look-ups from one address: a burst, then one every SEL_RECHARGE_MS.
constexpr double SEL_MAX = 20;
constexpr std::int64_t SEL_RECHARGE_MS = 3'000;
constexpr std::uint32_t ECHECS_AVANT_SIGNALEMENT = 3;
constexpr std::size_t MAX_TENTATIVES_SUIVIES = 1'000;

inline constexpr const char *MESSAGE_APPAREIL_BLOQUE =
    "Cet appareil a été bloqué par le Propriétaire après des tentatives de connexion incorrectes.";

// Creates the secret and the instance name when missing (a new host, or an older file).
void assurerIdentiteHote(EtatHoteWifi &etat);

// "id.code" for this account, or "" when the text is not one this host issued for it.
std::string emettreJetonAppareil(EtatHoteWifi &etat, const std::string &compteId);
std::string appareilDuJeton(EtatHoteWifi &etat, const std::string &compteId, const std::string &jeton);

// 32 hexadecimal digits, the same for one identifier as long as the host keeps its secret.
std::string selDeSubstitution(EtatHoteWifi &etat, const std::string &identifiant);

struct Tentative {
  std::string identifiant; // normalised
  std::string adresse;
  std::string appareil; // credential id, "" for a device without one
  std::string libelle;  // the device's label, as it says
  // Carries a live invitation code the owner gave for this account: a new phone the owner
  // let in is not held back by the account's allowance that guesses from elsewhere drain.
  bool invitation = false;
};

// A live invitation the owner made for this account (reserved by a join or not yet used).
bool invitationOuverte(const EtatHoteWifi &etat, const Json &compte, const std::string &saisi, std::int64_t maintenant);

// Before any account is looked at: the refusal (403 blocked, 429 too many), or nothing.
std::optional<Reponse> refusConnexion(EtatHoteWifi &etat, const Tentative &t, std::int64_t maintenant);
void noterEchec(EtatHoteWifi &etat, const Tentative &t, std::int64_t maintenant);
void noterSucces(EtatHoteWifi &etat, const Tentative &t);
// The salt route's own limit, per address.
std::optional<Reponse> refusSel(EtatHoteWifi &etat, const std::string &adresse, std::int64_t maintenant);

// Repeated failures for the owner: [{identifiant, appareil, adresse, cle, echecs, dernier_ms}].
Json tentativesAMontrer(const EtatHoteWifi &etat);
// `cle` as shown ("adresse:…" or "appareil:…"); false for anything else.
bool bloquerAppareil(EtatHoteWifi &etat, const std::string &cle);
// The owner lets it try again, with its failures forgotten; false when it was not blocked.
bool debloquerAppareil(EtatHoteWifi &etat, const std::string &cle);

} // namespace korval::lanhost
