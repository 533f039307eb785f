/*
 * Checks the window helpers that need no display: where user data goes for a given set of
 * environment variables, which Content-Security-Policy fragments the window sends, and how
 * embedded assets are answered by path. Environment lookups are injected through a LireVariable
 * built from a map, so each case sees only the variables it lists.
 */
#include "korval/shell/fenetre.hh"

#include <gtest/gtest.h>

#include <map>

#include "korval/actifs/table_actifs.hh"

using namespace korval::shell;

namespace {
// The returned lookup answers only names present in the map and gives nullopt for any other. The
// map is copied into the lambda, so the lookup stays valid after this call returns.
LireVariable variables(std::map<std::string, std::string> valeurs) {
  return [valeurs](const char *nom) -> std::optional<std::string> {
    auto it = valeurs.find(nom);
    return it == valeurs.end() ? std::nullopt : std::optional(it->second);
  };
}
// Returns the first header value with exactly that name, or an empty string when no header
// matches.
std::string entete(const ReponseActif &r, const std::string &nom) {
  for (const auto &[n, v] : r.entetes)
    if (n == nom) return v;
  return {};
}
} // namespace

TEST(Fenetre, DossierDonneesUtilisateur) {
  namespace fs = std::filesystem;
#ifdef _WIN32
  EXPECT_EQ(dossierDonneesUtilisateur(variables({{"LOCALAPPDATA", "C:/l"}, {"HOME", "/h"}})),
            fs::path("C:/l") / "KORVAL" / "com.korval.santelia");
  // The Unix desktop's folders are not looked at on Windows.
  EXPECT_EQ(dossierDonneesUtilisateur(variables({{"XDG_DATA_HOME", "/x"}, {"HOME", "/h"}})),
            fs::temp_directory_path() / "KORVAL" / "com.korval.santelia");
#else
  // On POSIX, XDG_DATA_HOME is preferred to HOME. Without it, the folder goes under
  // HOME/.local/share.
  EXPECT_EQ(dossierDonneesUtilisateur(variables({{"XDG_DATA_HOME", "/x"}, {"HOME", "/h"}})),
            fs::path("/x/KORVAL/com.korval.santelia"));
  EXPECT_EQ(dossierDonneesUtilisateur(variables({{"HOME", "/h"}})),
            fs::path("/h/.local/share/KORVAL/com.korval.santelia"));
#endif
  // When no variable is set at all, every platform falls back to the temporary directory.
  EXPECT_EQ(dossierDonneesUtilisateur(variables({})), fs::temp_directory_path() / "KORVAL" / "com.korval.santelia");
}

TEST(Fenetre, PolitiqueDeSecurite) {
  const std::string p = politiqueSecuriteFenetre();
  // Each fragment is searched as a substring, so directives may come in any order but each must be
  // spelled exactly.
  for (const char *morceau : {"default-src 'self' 'unsafe-inline' 'unsafe-eval' data: blob:",
                              "img-src 'self' data: blob:", "font-src 'self' data:",
                              "connect-src 'self' https://korval.africa "
                              "https://boutique.korval.africa korval://app http://127.0.0.1:* http://localhost:*"})
    EXPECT_NE(p.find(morceau), std::string::npos) << morceau;
}

TEST(Fenetre, ServirActifs) {
  const auto inconnu = servirActif("/assets/absent.js");
  EXPECT_EQ(inconnu.statut, 404);
  EXPECT_EQ(inconnu.corps, "Not Found");
  // Even a 404 reply carries the window's policy header.
  EXPECT_EQ(entete(inconnu, "Content-Security-Policy"), politiqueSecuriteFenetre());
  // A path that climbs out of the assets folder gets 404; it is not resolved to index.html.
  EXPECT_EQ(servirActif("/assets/../index.html").statut, 404);

  // When the embedded table has no index.html, the remaining checks cannot run and are skipped.
  if (!korval::actifs::lireActif("index.html")) GTEST_SKIP() << "table d'actifs vide";
  const std::string page = korval::actifs::lireActif("index.html")->contenu;
  // The root, an empty path, /index.html and client routes such as /ecran/patients all return the
  // same index.html.
  for (const char *chemin : {"/", "", "/index.html", "/rejoindre-equipe", "/ecran/patients"}) {
    const auto r = servirActif(chemin);
    EXPECT_EQ(r.statut, 200) << chemin;
    EXPECT_EQ(r.type_mime, "text/html; charset=utf-8") << chemin;
    EXPECT_EQ(r.corps, page) << chemin;
    EXPECT_EQ(entete(r, "Content-Security-Policy"), politiqueSecuriteFenetre());
  }
  // Every embedded asset is served under its own path with the MIME type chosen from its
  // extension.
  for (const auto &chemin : korval::actifs::cheminsActifs()) {
    const auto r = servirActif("/" + chemin);
    EXPECT_EQ(r.statut, 200) << chemin;
    EXPECT_EQ(r.type_mime, korval::actifs::typeMimeParExtension(chemin)) << chemin;
  }
}
