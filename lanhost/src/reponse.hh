// One HTTP response: built (under the state lock for API routes), then written to the
// stream after the lock is released. The head is exactly five lines; HEAD gets no body.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "flux.hh"
#include "texte.hh"

namespace korval::lanhost {

inline constexpr std::string_view TYPE_JSON = "application/json; charset=utf-8";
inline constexpr std::string_view TYPE_TEXTE = "text/plain";

struct Reponse {
  std::uint16_t code = 200;
  std::string type;
  std::string corps;
};

std::string_view raisonHttp(std::uint16_t code);
std::string enteteReponse(std::uint16_t code, std::string_view type, std::size_t longueur);
// Write errors are ignored: the peer has gone or stopped reading.
void ecrireReponse(Flux &flux, const Reponse &reponse, bool teteSeule);

Reponse reponseJson(std::uint16_t code, const Json &corps);
// A refusal: {"erreur": message, "ok": false}.
Reponse refus(std::uint16_t code, std::string_view message);

} // namespace korval::lanhost
