#include "korval/shell/fenetre.hh"

#include <gtest/gtest.h>

#include <map>

#include "korval/actifs/table_actifs.hh"

using namespace korval::shell;

namespace {
LireVariable variables(std::map<std::string, std::string> valeurs) {
  return [valeurs](const char *nom) -> std::optional<std::string> {
    auto it = valeurs.find(nom);
    return it == valeurs.end() ? std::nullopt : std::optional(it->second);
  };
}
std::string entete(const ReponseActif &r, const std::string &nom) {
  for (const auto &[n, v] : r.entetes)
    if (n == nom) return v;
  return {};
}
} // namespace

TEST(Fenetre, DossierDonneesUtilisateur) {
  namespace fs = std::filesystem;
  EXPECT_EQ(dossier_donnees_utilisateur(variables({{"XDG_DATA_HOME", "/x"}, {"HOME", "/h"}})),
            fs::path("/x/KORVAL/com.korval.santelia"));
  EXPECT_EQ(dossier_donnees_utilisateur(variables({{"HOME", "/h"}})),
            fs::path("/h/.local/share/KORVAL/com.korval.santelia"));
  EXPECT_EQ(dossier_donnees_utilisateur(variables({})), fs::temp_directory_path() / "KORVAL" / "com.korval.santelia");
}

TEST(Fenetre, PolitiqueDeSecurite) {
  const std::string p = politique_securite_fenetre();
  for (const char *morceau : {"default-src 'self' 'unsafe-inline' 'unsafe-eval' data: blob:",
                              "img-src 'self' data: blob:", "font-src 'self' data:",
                              "connect-src 'self' https://korval.africa "
                              "https://boutique.korval.africa korval://app http://127.0.0.1:* http://localhost:*"})
    EXPECT_NE(p.find(morceau), std::string::npos) << morceau;
}

TEST(Fenetre, ServirActifs) {
  const auto inconnu = servir_actif("/assets/absent.js");
  EXPECT_EQ(inconnu.statut, 404);
  EXPECT_EQ(inconnu.corps, "Not Found");
  EXPECT_EQ(entete(inconnu, "Content-Security-Policy"), politique_securite_fenetre());
  EXPECT_EQ(servir_actif("/assets/../index.html").statut, 404);

  if (!korval::actifs::lire_actif("index.html")) GTEST_SKIP() << "table d'actifs vide";
  const std::string page = korval::actifs::lire_actif("index.html")->contenu;
  for (const char *chemin : {"/", "", "/index.html", "/rejoindre-equipe", "/ecran/patients"}) {
    const auto r = servir_actif(chemin);
    EXPECT_EQ(r.statut, 200) << chemin;
    EXPECT_EQ(r.type_mime, "text/html; charset=utf-8") << chemin;
    EXPECT_EQ(r.corps, page) << chemin;
    EXPECT_EQ(entete(r, "Content-Security-Policy"), politique_securite_fenetre());
  }
  for (const auto &chemin : korval::actifs::chemins_actifs()) {
    const auto r = servir_actif("/" + chemin);
    EXPECT_EQ(r.statut, 200) << chemin;
    EXPECT_EQ(r.type_mime, korval::actifs::type_mime_par_extension(chemin)) << chemin;
  }
}
