// Reading one HTTP/1.1 request from a byte stream, with the named limits of the host:
// an over-long head gives nothing, a body is cut to its announced (and capped) length.
#pragma once
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "flux.hh"

namespace korval::lanhost {

constexpr std::size_t TAILLE_MAX_ENTETE = 65'535;
constexpr std::size_t TAILLE_MAX_CORPS = 4'194'304;
constexpr std::size_t TAILLE_LECTURE = 4'096;
// Whole-head and whole-body deadlines, beside the 5 s allowed to each read: a peer that
// sends one byte now and then cannot keep a connection (and its thread) for hours.
constexpr std::chrono::milliseconds DELAI_ENTETE_TOTAL{10'000};
constexpr std::chrono::milliseconds DELAI_CORPS_TOTAL{60'000};

struct DelaisRequete {
  std::chrono::milliseconds entete = DELAI_ENTETE_TOTAL;
  std::chrono::milliseconds corps = DELAI_CORPS_TOTAL;
};

struct Requete {
  std::string methode; // upper case
  std::string chemin;  // decoded
  std::string requete; // raw query, after the first "?"
  std::size_t longueur_contenu = 0;
  std::string jeton;         // bearer token, "" when none
  bool accepte_gzip = false; // Accept-Encoding lets a stored gzip file go as it is
  std::string corps;
  std::string adresse = {}; // the peer's address, filled by the connection
};

// nullopt: head too long, peer closed or timed out before the head ended, bad request line.
// A body cut by its deadline goes on with what arrived, as a body cut by a time-out does.
std::optional<Requete> lireRequete(Flux &flux, const DelaisRequete &delais = {});

// "%XX" -> byte, "+" -> space, the rest copied; the result read as UTF-8 with replacement.
std::string decoderComposantUrl(std::string_view texte);

// An Accept-Encoding value allows gzip: named ("gzip", "x-gzip") or covered by "*", with a
// weight other than q=0.
bool accepteGzip(std::string_view valeur);

// Content-Length value: decimal with an optional "+", anything else 0; capped.
std::size_t lireLongueurContenu(std::string_view valeur);

} // namespace korval::lanhost
