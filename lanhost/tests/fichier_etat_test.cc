#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sys/stat.h>

#include "aide_test.hh"
#include "dossier_temp.hh"
#include "fichier_etat.hh"
#include "systeme.hh"

using namespace korval::lanhost;
using namespace korval::lanhost::test;

TEST(NettoyerNomFichier, Cas) {
  const struct {
    const char *nom, *attendu;
  } cas[] = {{"com.korval.santelia", "com.korval.santelia"},
             {"", "com.korval.app"},
             {"com..korval", "com.korval.app"},
             {" .com.korval.santelia. ", "com.korval.santelia"},
             {"com.korvàl", "com.korv_l"},
             {"a/b\\c", "a_b_c"},
             {"...", "com.korval.app"},
             {"\t x", "_ x"}};
  for (const auto &c : cas) EXPECT_EQ(nettoyerNomFichier(c.nom, "com.korval.app"), c.attendu) << c.nom;
}

TEST(FichierEtat, EmplacementSelonLEnvironnement) {
  using Env = std::map<std::string, std::string>;
  const struct {
    Env env;
    std::optional<std::string> base;
  } cas[] = {
      {{{"LOCALAPPDATA", "/l"}, {"XDG_DATA_HOME", "/x"}, {"HOME", "/h"}}, "/l"},
      {{{"LOCALAPPDATA", ""}, {"XDG_DATA_HOME", "/x"}, {"HOME", "/h"}}, "/x"},
      {{{"HOME", "/h"}}, "/h/.local/share"},
      {{}, std::nullopt},
  };
  for (const auto &c : cas) {
    const auto base = baseEtatDepuisEnvironnement([&](const char *nom) -> const char * {
      const auto it = c.env.find(nom);
      return it == c.env.end() ? nullptr : it->second.c_str();
    });
    EXPECT_EQ(base ? std::optional<std::string>(base->string()) : std::nullopt, c.base);
  }
  EXPECT_EQ(cheminFichierEtat("/l", " com.korval.santelia.").string(), "/l/KORVAL/com.korval.santelia/wifi_state.json");
}

TEST(FichierEtat, AllerRetourEtDroits) {
  DossierTemp dossier;
  Banc b;
  const std::string jeton = b.connecter("oper", "c-oper");
  b.connecter("lect", "c-lect");
  b.etat.sessions[1]["revoquee"] = true;
  b.etat.applied_op_uuids = {"a", "b"};
  b.etat.revision = 7;
  enregistrerEtatWifi(b.etat, dossier.chemin);

  const auto chemin = cheminFichierEtat(dossier.chemin, "com.korval.santelia");
  const auto texte = lireFichier(chemin);
  ASSERT_TRUE(texte);
  EXPECT_EQ(*texte, contenuFichierEtat(b.etat));
  EXPECT_TRUE(texte->starts_with(R"({"applied_op_uuids":["a","b"],"revision":7,"sessions":[{"compte_id")")) << *texte;
  struct stat st {};
  ASSERT_EQ(::stat(chemin.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_FALSE(std::filesystem::exists(chemin.string() + ".tmp"));

  EtatHoteWifi relu;
  relu.identifiant_paquet = "com.korval.santelia";
  chargerEtatWifi(relu, dossier.chemin, T0 + 1000);
  ASSERT_EQ(relu.sessions.size(), 1u); // the finished session is pruned
  EXPECT_EQ(relu.sessions[0]["token"], jeton);
  EXPECT_EQ(relu.applied_op_uuids, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(relu.revision, 7u);
}

TEST(FichierEtat, ChargementMembreParMembre) {
  DossierTemp dossier;
  const auto chemin = cheminFichierEtat(dossier.chemin, "com.korval.app");
  std::filesystem::create_directories(chemin.parent_path());
  const auto ecrire = [&](const std::string &t) { std::ofstream(chemin, std::ios::trunc) << t; };
  const std::int64_t heure = 3'600'000;
  const Json sessions = Json::array({Json{{"token", "23h"}, {"expire_le_ms", T0 + heure}},
                                     Json{{"token", "25h"}, {"expire_le_ms", T0 - heure}}, Json{{"token", "sans"}},
                                     Json{{"token", "rev"}, {"expire_le_ms", T0 + heure}, {"revoquee", true}}});
  ecrire(serialiser(Json{{"applied_op_uuids", Json::array({"a", 7, "b"})}, {"revision", 40}, {"sessions", sessions}}));
  EtatHoteWifi e;
  e.revision = 3;
  chargerEtatWifi(e, dossier.chemin, T0);
  ASSERT_EQ(e.sessions.size(), 1u);
  EXPECT_EQ(e.sessions[0]["token"], "23h");
  EXPECT_EQ(e.applied_op_uuids, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(e.revision, 40u);
  appliquerSnapshot(e, Json::object());
  EXPECT_EQ(e.revision, 41u);

  ecrire(R"({"revision":2,"sessions":{},"applied_op_uuids":"x"})"); // wrong types ignored, revision never goes back
  chargerEtatWifi(e, dossier.chemin, T0);
  EXPECT_EQ(e.revision, 41u);
  EXPECT_EQ(e.sessions.size(), 1u);
  EXPECT_EQ(e.applied_op_uuids.size(), 2u);

  for (const std::string invalide : {"{", "\xFF\xFE", "[1]", ""}) {
    ecrire(invalide);
    chargerEtatWifi(e, dossier.chemin, T0);
    EXPECT_EQ(e.sessions.size(), 1u);
  }
}

TEST(FichierEtat, SansEmplacementRienNEstEcrit) {
  DossierTemp dossier;
  Banc b;
  b.connecter("oper", "c-oper");
  enregistrerEtatWifi(b.etat, std::nullopt);
  chargerEtatWifi(b.etat, std::nullopt, T0);
  EXPECT_EQ(b.etat.sessions.size(), 1u);
  // An unwritable place is ignored too.
  std::ofstream(dossier.chemin / "KORVAL") << "un fichier, pas un dossier";
  enregistrerEtatWifi(b.etat, dossier.chemin);
  EXPECT_TRUE(std::filesystem::is_regular_file(dossier.chemin / "KORVAL"));
}
