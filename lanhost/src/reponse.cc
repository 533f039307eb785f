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
  case 429: return "Too Many Requests";
  default: return "Internal Server Error";
  }
}

std::string enteteReponse(std::uint16_t code, std::string_view type, std::size_t longueur, const EntetesHttp &autres) {
  std::string t = "HTTP/1.1 " + std::to_string(code) + " ";
  t += raisonHttp(code);
  t += "\r\nContent-Type: ";
  t += type;
  t += "\r\nContent-Length: " + std::to_string(longueur);
  t += "\r\nCache-Control: no-store\r\nConnection: close\r\n";
  for (const auto &[nom, valeur] : autres) t += nom + ": " + valeur + "\r\n";
  t += "\r\n";
  return t;
}

std::size_t Reponse::longueur() const {
  std::size_t n = corps.size();
  for (const auto &p : suite) n += p->size();
  return n;
}

std::string Reponse::texte() const {
  std::string t;
  t.reserve(longueur());
  t += corps;
  for (const auto &p : suite) t += *p;
  return t;
}

void ecrireReponse(Flux &flux, const Reponse &reponse, bool teteSeule) {
  std::string tete = enteteReponse(reponse.code, reponse.type, reponse.longueur(), reponse.entetes);
  if (teteSeule) {
    flux.ecrire(tete);
    return;
  }
  tete += reponse.corps;
  std::vector<std::string_view> parties{tete};
  for (const auto &p : reponse.suite)
    if (!p->empty()) parties.emplace_back(*p);
  flux.ecrireParties(parties);
}

Reponse reponseJson(std::uint16_t code, const Json &corps) {
  return Reponse{code, std::string(TYPE_JSON), serialiser(corps)};
}

Reponse refus(std::uint16_t code, std::string_view message) {
  return reponseJson(code, Json{{"erreur", std::string(message)}, {"ok", false}});
}

} // namespace korval::lanhost
