// Response writing (see reponse.hh).
#include "reponse.hh"

namespace korval::lanhost {

std::string_view raisonHttp(std::uint16_t code) {
  switch (code) {
  case 200: return "OK";
  case 204: return "No Content";
  case 400: return "Bad Request";
  case 401: return "Unauthorized";
  case 403: return "Forbidden";
  case 404: return "Not Found";
  case 405: return "Method Not Allowed";
  case 409: return "Conflict";
  default: return "Internal Server Error";
  }
}

std::string enteteReponse(std::uint16_t code, std::string_view type, std::size_t longueur) {
  std::string t = "HTTP/1.1 " + std::to_string(code) + " ";
  t += raisonHttp(code);
  t += "\r\nContent-Type: ";
  t += type;
  t += "\r\nContent-Length: " + std::to_string(longueur);
  t += "\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n";
  return t;
}

void ecrireReponse(Flux &flux, const Reponse &reponse, bool teteSeule) {
  if (!flux.ecrire(enteteReponse(reponse.code, reponse.type, reponse.corps.size()))) return;
  if (!teteSeule && !reponse.corps.empty()) flux.ecrire(reponse.corps);
}

Reponse reponseJson(std::uint16_t code, const Json &corps) {
  return Reponse{code, std::string(TYPE_JSON), serialiser(corps)};
}

Reponse refus(std::uint16_t code, std::string_view message) {
  return reponseJson(code, Json{{"erreur", std::string(message)}, {"ok", false}});
}

} // namespace korval::lanhost
