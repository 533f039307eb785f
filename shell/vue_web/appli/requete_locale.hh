// One HTTP/1.1 request as the window's loopback server reads it: the head (with the few
// headers the bridge's guard needs) and a body cut to a cap. Only the page of our own
// browser window talks to this server; everything else is refused, never trusted.
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "flux.hh"

namespace korval::vue_web {

inline constexpr std::size_t TAILLE_MAX_TETE_LOCALE = 32'768;
// Files the page saves through the bridge travel in base64 inside the call.
inline constexpr std::size_t TAILLE_MAX_CORPS_LOCAL = 64 * 1024 * 1024;

struct RequeteLocale {
  std::string methode; // as sent ("GET", "POST")
  std::string chemin;  // decoded, without the query
  std::string hote;    // Host header, "" when absent
  std::string origine; // Origin header, "" when absent
  std::string jeton;   // from "Authorization: Bearer …", "" when absent
  std::string corps;
};

enum class EtatLecture { Lue, Fermee, Invalide, TropGrande };

struct LectureRequete {
  EtatLecture etat = EtatLecture::Fermee;
  RequeteLocale requete;
};

LectureRequete lireRequeteLocale(lanhost::Flux &flux, std::size_t tailleMaxCorps = TAILLE_MAX_CORPS_LOCAL);

// 0 when a bridge call may go through; else the HTTP status of the refusal: 405 for another
// method, 403 when Host or Origin is not exactly the window's own (another site, a rebound
// name), 401 without the launch secret. The secret is compared in constant time.
int verifierAppelPont(const RequeteLocale &requete, std::string_view origine, std::string_view hote,
                      std::string_view secret);

} // namespace korval::vue_web
