// One HTTP response: built (under the state lock for API routes), then written to the
// stream after the lock is released. The head is five lines and any extra header (ETag,
// Content-Encoding, Vary); HEAD and 304 get no body.
// Head and body leave in one gathered write, so no small segment waits on the peer's ACK.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "flux.hh"
#include "texte.hh"

namespace korval::lanhost {

inline constexpr std::string_view TYPE_JSON = "application/json; charset=utf-8";
inline constexpr std::string_view TYPE_TEXTE = "text/plain";

struct Reponse {
  std::uint16_t code = 200;
  std::string type;
  std::string corps; // the body, or its start when `suite` holds more
  // Parts shared with other answers (the serialised tables), sent after `corps` as they are.
  std::vector<std::shared_ptr<const std::string>> suite = {};
  // Header lines beyond the five every answer has, name and value.
  std::vector<std::pair<std::string, std::string>> entetes = {};

  std::size_t longueur() const;
  std::string texte() const; // the whole body in one text
};

std::string_view raisonHttp(std::uint16_t code);
using EntetesHttp = std::vector<std::pair<std::string, std::string>>;
std::string enteteReponse(std::uint16_t code, std::string_view type, std::size_t longueur,
                          const EntetesHttp &autres = {});
// Write errors are ignored: the peer has gone or stopped reading.
void ecrireReponse(Flux &flux, const Reponse &reponse, bool teteSeule);

Reponse reponseJson(std::uint16_t code, const Json &corps);
// A refusal: {"erreur": message, "ok": false}.
Reponse refus(std::uint16_t code, std::string_view message);

} // namespace korval::lanhost
