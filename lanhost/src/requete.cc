// Request reading (see requete.hh). Pure over Flux, so the limits are tested without sockets.
#include "requete.hh"

#include "texte.hh"

namespace korval::lanhost {

namespace {

int valeurHex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool estEspace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

void lireEntete(Requete &r, std::string_view ligne) {
  const auto deuxPoints = ligne.find(':');
  if (deuxPoints == std::string_view::npos) return;
  const std::string nom = minusculesAscii(rogner(ligne.substr(0, deuxPoints)));
  const std::string_view valeur = rogner(ligne.substr(deuxPoints + 1));
  if (nom == "content-length") {
    r.longueur_contenu = lireLongueurContenu(valeur);
  } else if (nom == "accept-encoding") {
    r.accepte_gzip = r.accepte_gzip || accepteGzip(valeur);
  } else if (nom == "authorization") {
    if (valeur.size() >= 7 && (valeur.starts_with("Bearer ") || valeur.starts_with("bearer ")))
      r.jeton = std::string(rogner(valeur.substr(7)));
  }
}

} // namespace

bool accepteGzip(std::string_view valeur) {
  bool gzip = false, gzipRefuse = false, etoile = false;
  while (!valeur.empty()) {
    const auto virgule = valeur.find(',');
    const std::string_view element = valeur.substr(0, virgule);
    valeur = virgule == std::string_view::npos ? std::string_view() : valeur.substr(virgule + 1);
    const auto pointVirgule = element.find(';');
    const std::string codage = minusculesAscii(rogner(element.substr(0, pointVirgule)));
    bool refuse = false;
    if (pointVirgule != std::string_view::npos) {
      const std::string parametres = minusculesAscii(element.substr(pointVirgule + 1));
      const auto q = parametres.find("q=");
      if (q != std::string::npos) {
        const std::string_view poids = rogner(std::string_view(parametres).substr(q + 2));
        // "0", "0.", "0.0" up to three decimals: the only weights that refuse.
        refuse =
            !poids.empty() && poids.front() == '0' && poids.substr(1).find_first_not_of(".0") == std::string_view::npos;
      }
    }
    if (codage == "gzip" || codage == "x-gzip") (refuse ? gzipRefuse : gzip) = true;
    if (codage == "*" && !refuse) etoile = true;
  }
  return (gzip || etoile) && !gzipRefuse;
}

std::size_t lireLongueurContenu(std::string_view valeur) {
  if (!valeur.empty() && valeur.front() == '+') valeur.remove_prefix(1);
  if (valeur.empty()) return 0;
  std::uint64_t n = 0;
  for (const char c : valeur) {
    if (c < '0' || c > '9') return 0;
    const auto chiffre = static_cast<std::uint64_t>(c - '0');
    if (n > (UINT64_MAX - chiffre) / 10) return 0; // above 64 bits
    n = n * 10 + chiffre;
  }
  return n > TAILLE_MAX_CORPS ? TAILLE_MAX_CORPS : static_cast<std::size_t>(n);
}

std::string decoderComposantUrl(std::string_view texte) {
  std::string octets;
  octets.reserve(texte.size());
  for (std::size_t i = 0; i < texte.size(); ++i) {
    const char c = texte[i];
    if (c == '%' && i + 2 < texte.size()) {
      const int h = valeurHex(texte[i + 1]), l = valeurHex(texte[i + 2]);
      if (h >= 0 && l >= 0) {
        octets += static_cast<char>(h * 16 + l);
        i += 2;
        continue;
      }
    }
    octets += c == '+' ? ' ' : c;
  }
  return utf8Remplace(octets);
}

std::optional<Requete> lireRequete(Flux &flux, const DelaisRequete &delais) {
  flux.limiterDuree(delais.entete);
  std::string tampon;
  std::size_t finEntete = std::string::npos;
  char morceau[TAILLE_LECTURE];
  while (finEntete == std::string::npos) {
    if (tampon.size() > TAILLE_MAX_ENTETE) return std::nullopt;
    const std::ptrdiff_t n = flux.lire(morceau, sizeof morceau);
    if (n <= 0) return std::nullopt;
    tampon.append(morceau, static_cast<std::size_t>(n));
    const auto pos = tampon.find("\r\n\r\n");
    if (pos != std::string::npos) finEntete = pos + 4;
  }

  const std::string entete = utf8Remplace(std::string_view(tampon).substr(0, finEntete));
  Requete r;
  std::size_t debut = 0;
  bool premiere = true;
  while (debut < entete.size()) {
    auto fin = entete.find('\n', debut);
    if (fin == std::string::npos) fin = entete.size();
    std::string_view ligne = std::string_view(entete).substr(debut, fin - debut);
    if (!ligne.empty() && ligne.back() == '\r') ligne.remove_suffix(1);
    debut = fin + 1;
    if (premiere) {
      premiere = false;
      std::string_view morceaux[2];
      std::size_t nb = 0, i = 0;
      while (nb < 2 && i < ligne.size()) {
        while (i < ligne.size() && estEspace(ligne[i])) ++i;
        const std::size_t d = i;
        while (i < ligne.size() && !estEspace(ligne[i])) ++i;
        if (i > d) morceaux[nb++] = ligne.substr(d, i - d);
      }
      if (nb < 2) return std::nullopt;
      r.methode = majusculesAscii(morceaux[0]);
      const auto q = morceaux[1].find('?');
      r.chemin = decoderComposantUrl(morceaux[1].substr(0, q));
      if (q != std::string_view::npos) r.requete = std::string(morceaux[1].substr(q + 1));
      continue;
    }
    lireEntete(r, ligne);
  }

  r.corps = tampon.substr(finEntete);
  if (r.corps.size() < r.longueur_contenu) flux.limiterDuree(delais.corps);
  while (r.corps.size() < r.longueur_contenu) {
    const std::size_t manque = r.longueur_contenu - r.corps.size();
    const std::ptrdiff_t n = flux.lire(morceau, manque < sizeof morceau ? manque : sizeof morceau);
    if (n <= 0) break;
    r.corps.append(morceau, static_cast<std::size_t>(n));
  }
  if (r.corps.size() > r.longueur_contenu) r.corps.resize(r.longueur_contenu);
  return r;
}

} // namespace korval::lanhost
