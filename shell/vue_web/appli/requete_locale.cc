/*
 * Reads one HTTP/1.1 request from a stream and checks whether it may reach the bridge.
 * lireRequeteLocale gathers blocks until the blank line that ends the head, refusing a head that
 * grows past TAILLE_MAX_TETE_LOCALE. It then splits the request line, decodes the path, keeps
 * Host, Origin, a Bearer token and Content-Length, and reads exactly that many body bytes.
 * verifierAppelPont then judges the parsed request against the window's origin, host and launch
 * secret.
 */
#include "requete_locale.hh"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "requete.hh"

namespace korval::vue_web {
namespace {

// The casts to unsigned char keep std::tolower defined for bytes above 127, as in UTF-8 text.
bool egalSansCasse(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// Only leading spaces and tabs are dropped; a trailing CR is dropped too, in case a line ends in
// "\r\r\n".
std::string_view sansEspaces(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// Runs over the longer length with no early exit; a length mismatch alone sets difference to 1,
// and the shorter side reads as 0. For "abc" against "abd", 'c' ^ 'd' is non-zero and the result
// is false.
bool egalConstant(std::string_view a, std::string_view b) {
  unsigned char difference = a.size() == b.size() ? 0 : 1;
  const std::size_t n = std::max(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i)
    difference |= static_cast<unsigned char>((i < a.size() ? a[i] : 0) ^ (i < b.size() ? b[i] : 0));
  return difference == 0;
}

} // namespace

LectureRequete lireRequeteLocale(lanhost::Flux &flux, std::size_t tailleMaxCorps) {
  LectureRequete lecture;
  std::string tampon;
  std::size_t finTete = std::string::npos;
  char bloc[4096];
  while ((finTete = tampon.find("\r\n\r\n")) == std::string::npos) {
    // The size is checked before each read, so the buffer can pass the cap by up to one block
    // (4096 bytes) before the request is refused.
    if (tampon.size() > TAILLE_MAX_TETE_LOCALE) {
      lecture.etat = EtatLecture::TropGrande;
      return lecture;
    }
    const auto n = flux.lire(bloc, sizeof bloc);
    if (n <= 0) {
      // A peer that closes before sending a byte is a plain end (Fermee); closing halfway through
      // a head is Invalide.
      lecture.etat = tampon.empty() ? EtatLecture::Fermee : EtatLecture::Invalide;
      return lecture;
    }
    tampon.append(bloc, static_cast<std::size_t>(n));
  }
  // From here every early return reports Invalide unless it sets another state.
  lecture.etat = EtatLecture::Invalide;
  const std::string_view tete(tampon.data(), finTete);
  const auto finLigne = tete.find("\r\n");
  const std::string_view premiere = tete.substr(0, finLigne);
  const auto e1 = premiere.find(' ');
  const auto e2 = e1 == std::string_view::npos ? e1 : premiere.find(' ', e1 + 1);
  // Needs two spaces and a version beginning "HTTP/1.", e.g. "GET /a%20b?x=1 HTTP/1.1" gives e1 =
  // 3 and cible "/a%20b?x=1".
  if (e2 == std::string_view::npos || !premiere.substr(e2 + 1).starts_with("HTTP/1.")) return lecture;
  RequeteLocale &r = lecture.requete;
  r.methode = std::string(premiere.substr(0, e1));
  std::string_view cible = premiere.substr(e1 + 1, e2 - e1 - 1);
  if (!cible.starts_with('/')) return lecture;
  // The query and fragment are cut before decoding, so "/a%20b?x=1" becomes the path "/a b".
  cible = cible.substr(0, cible.find_first_of("?#"));
  // "+" is a plain character in a path, not a space as in a query.
  std::string brut;
  for (const char c : cible) brut += c == '+' ? std::string("%2B") : std::string(1, c);
  r.chemin = lanhost::decoderComposantUrl(brut);

  std::size_t longueur = 0;
  std::size_t pos = finLigne == std::string_view::npos ? tete.size() : finLigne + 2;
  while (pos < tete.size()) {
    auto fin = tete.find("\r\n", pos);
    if (fin == std::string_view::npos) fin = tete.size();
    const std::string_view ligne = tete.substr(pos, fin - pos);
    // The last header line ends at the head's end, so pos passes tete.size() and the loop stops.
    pos = fin + 2;
    const auto deuxPoints = ligne.find(':');
    // A header line without a colon makes the whole request invalid. When a header repeats, its
    // last value wins.
    if (deuxPoints == std::string_view::npos) return lecture;
    const std::string_view nom = ligne.substr(0, deuxPoints);
    const std::string_view valeur = sansEspaces(ligne.substr(deuxPoints + 1));
    if (egalSansCasse(nom, "Host"))
      r.hote = valeur;
    else if (egalSansCasse(nom, "Origin"))
      r.origine = valeur;
    else if (egalSansCasse(nom, "Authorization") && valeur.size() > 7 && egalSansCasse(valeur.substr(0, 7), "Bearer "))
      r.jeton = sansEspaces(valeur.substr(7));
    else if (egalSansCasse(nom, "Transfer-Encoding"))
      return lecture; // the page never sends chunked bodies
    else if (egalSansCasse(nom, "Content-Length")) {
      // The whole trimmed value must be digits: "12abc" stops short of the end and "-1" does not
      // parse, so both are Invalide. With no Content-Length the body is empty.
      const auto [fin_nombre, ec] = std::from_chars(valeur.data(), valeur.data() + valeur.size(), longueur);
      if (ec != std::errc() || fin_nombre != valeur.data() + valeur.size()) return lecture;
    }
  }
  if (longueur > tailleMaxCorps) {
    lecture.etat = EtatLecture::TropGrande;
    return lecture;
  }
  // Body bytes that arrived with the head are taken first, cut to longueur; any byte beyond it is
  // dropped.
  r.corps = tampon.substr(finTete + 4, longueur);
  while (r.corps.size() < longueur) {
    // Each read asks only for what is still missing: with Content-Length 10 and 4 bytes already
    // held, at most 6 are read.
    const auto n = flux.lire(bloc, std::min(sizeof bloc, longueur - r.corps.size()));
    if (n <= 0) return lecture;
    r.corps.append(bloc, static_cast<std::size_t>(n));
  }
  lecture.etat = EtatLecture::Lue;
  return lecture;
}

int verifierAppelPont(const RequeteLocale &requete, std::string_view origine, std::string_view hote,
                      std::string_view secret) {
  // The checks run in this order, so a GET is 405 even without a token, and a wrong Origin is 403
  // before the secret is looked at.
  if (requete.methode != "POST") return 405;
  if (requete.hote != hote || requete.origine != origine) return 403;
  // An empty secret refuses every call, so an absent token ("") can never match it.
  if (secret.empty() || !egalConstant(requete.jeton, secret)) return 401;
  return 0;
}

} // namespace korval::vue_web
