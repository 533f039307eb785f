// Static files (see statique.hh).
#include "statique.hh"

#include <fstream>
#include <iterator>
#include <optional>

namespace korval::lanhost {

namespace {

std::optional<FichierActif> chercher(const ContexteStatique &ctx, const std::string &reste) {
  if (ctx.source)
    if (auto a = ctx.source(reste)) return a;
  if (ctx.dossier_developpement.empty()) return std::nullopt;
  std::error_code ec;
  const auto chemin = ctx.dossier_developpement / std::filesystem::path(std::u8string(reste.begin(), reste.end()));
  if (!std::filesystem::is_regular_file(chemin, ec)) return std::nullopt;
  std::ifstream f(chemin, std::ios::binary);
  if (!f) return std::nullopt;
  std::string contenu((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  if (f.bad()) return std::nullopt;
  return FichierActif{std::move(contenu), typeMimeParExtension(reste)};
}

Reponse pageIndex(const ContexteStatique &ctx) {
  auto page = chercher(ctx, "index.html");
  if (!page) return Reponse{404, std::string(TYPE_TEXTE), "index.html introuvable"};
  return Reponse{200, "text/html; charset=utf-8", insererMarqueur(utf8Remplace(page->contenu))};
}

} // namespace

std::string insererMarqueur(std::string_view page) {
  const auto pos = page.find("</head>");
  std::string r;
  if (pos == std::string_view::npos) {
    r = std::string(MARQUEUR_HOTE_WIFI);
    r += page;
  } else {
    r = std::string(page.substr(0, pos));
    r += MARQUEUR_HOTE_WIFI;
    r += page.substr(pos);
  }
  return r;
}

Reponse servirStatique(const ContexteStatique &ctx, std::string_view chemin, bool accepteGzip) {
  if (chemin == "/" || chemin == "/rejoindre-equipe" || chemin.starts_with("/rejoindre-equipe/")) return pageIndex(ctx);
  const auto slash = chemin.rfind('/');
  const std::string_view dernier = slash == std::string_view::npos ? chemin : chemin.substr(slash + 1);
  if (dernier.find('.') == std::string_view::npos) return pageIndex(ctx);

  std::string_view reste = chemin;
  while (!reste.empty() && reste.front() == '/') reste.remove_prefix(1);
  const Reponse introuvable{404, std::string(TYPE_TEXTE), "Not Found"};
  // A decoded NUL or backslash could name a file outside the tree on some systems.
  if (reste.find("..") != std::string_view::npos || reste.find('\0') != std::string_view::npos ||
      reste.find('\\') != std::string_view::npos || reste.find(':') != std::string_view::npos)
    return introuvable;
  auto fichier = chercher(ctx, std::string(reste));
  if (!fichier) return introuvable;
  if (fichier->gzip.empty()) return Reponse{200, std::move(fichier->type_mime), std::move(fichier->contenu)};
  Reponse r{200, std::move(fichier->type_mime), accepteGzip ? std::move(fichier->gzip) : std::move(fichier->contenu)};
  if (accepteGzip) r.entetes.emplace_back("Content-Encoding", "gzip");
  r.entetes.emplace_back("Vary", "Accept-Encoding");
  return r;
}

} // namespace korval::lanhost
