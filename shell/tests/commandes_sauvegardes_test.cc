/*
 * Exercises the automatic-backup commands against a throwaway directory tree, where a docs folder
 * is the default location and media/CLE_USB is the only removable medium. Each test registers the
 * commands on a fresh TableCommandes through two lambdas that read the fixture's racine, so racine
 * must be set before registration and stays in place until TearDown. Calls go through invoquer
 * with a JSON object and are judged by ok, erreur and valeur. An empty lieu targets the docs
 * folder, and any other lieu must be a listed medium. The cases cover the round trip, the medium
 * check, name filtering, listing and base64 rejection.
 */
#include "korval/shell/commandes_sauvegardes.hh"

#include <gtest/gtest.h>

#include <fstream>
#include <random>

namespace fs = std::filesystem;
using namespace korval::shell;
using nlohmann::json;

namespace {

// A name in the accepted pattern. The NomsRefuses cases show that changing its prefix, its digit
// count or the case of its hex tail, or adding a path component, gets it refused.
const std::string NOM = "snt-auto-1765600000000-0a1b2c3d.korval.json";

class CommandesSauvegardes : public ::testing::Test {
protected:
  void SetUp() override {
    // A random suffix gives each run its own tree, which TearDown deletes whole.
    std::random_device alea;
    racine = fs::temp_directory_path() / ("korval-sauv-" + std::to_string(alea()));
    fs::create_directories(racine / "docs");
    fs::create_directories(racine / "media" / "CLE_USB");
    table = std::make_unique<TableCommandes>();
    // The first lambda gives the default location and the second lists media found under
    // racine/media, so CLE_USB is the only support. Both capture this and read racine when they
    // are called.
    enregistrerCommandesSauvegardes(
        *table, {[this] { return racine / "docs"; }, [this] { return supportsSous({racine / "media"}); }});
  }
  void TearDown() override { fs::remove_all(racine); }

  ResultatCommande appel(const std::string &nom, json args) { return table->invoquer(nom, args); }
  std::string cle() const { return (racine / "media" / "CLE_USB").string(); }

  fs::path racine;
  std::unique_ptr<TableCommandes> table;
};

TEST_F(CommandesSauvegardes, EcritRelitListeEtSupprimeDansLesDeuxLieux) {
  // The same sequence runs once with an empty lieu (the docs folder) and once with the medium's
  // path.
  for (const std::string &lieu : {std::string(), cle()}) {
    auto ecrit = appel("ecrire_sauvegarde_auto", {{"lieu", lieu}, {"nomFichier", NOM}, {"contenuBase64", "QUJD"}});
    ASSERT_TRUE(ecrit.ok) << ecrit.erreur;
    // Files land in the DOSSIER_SAUVEGARDES_AUTO subfolder of the chosen location, not directly in
    // it.
    EXPECT_EQ(fs::path(*ecrit.valeur).parent_path().filename(), DOSSIER_SAUVEGARDES_AUTO);
    auto lu = appel("lire_sauvegarde_auto", {{"lieu", lieu}, {"nomFichier", NOM}});
    ASSERT_TRUE(lu.ok) << lu.erreur;
    EXPECT_EQ(*lu.valeur, "QUJD");
    auto liste = json::parse(*appel("lister_sauvegardes_auto", {{"lieu", lieu}}).valeur);
    // QUJD decodes to the three bytes ABC, hence taille 3. The listing reports the size of the
    // bytes on disk, not the length of the base64 text.
    EXPECT_EQ(liste, json::parse(R"([{"nom":")" + NOM + R"(","taille":3}])"));
    EXPECT_TRUE(appel("supprimer_sauvegarde_auto", {{"lieu", lieu}, {"nomFichier", NOM}}).ok);
    // After deletion, the same location lists as an empty JSON array.
    EXPECT_EQ(*appel("lister_sauvegardes_auto", {{"lieu", lieu}}).valeur, "[]");
  }
}

TEST_F(CommandesSauvegardes, ListeLesSupportsEtRefuseUnLieuQuiNEnEstPasUn) {
  // Each directory under media is one support, reported with its full path and its folder name.
  EXPECT_EQ(json::parse(*appel("lister_supports_amovibles", json::object()).valeur),
            json::array({{{"chemin", cle()}, {"nom", "CLE_USB"}}}));
  // The docs folder and /tmp are not listed supports, and the '..' and '/x' spellings are not the
  // listed path either. Each is refused with a message that echoes the lieu exactly as it was
  // given.
  for (const std::string &lieu : {(racine / "docs").string(), std::string("/tmp"), cle() + "/..", cle() + "/x"}) {
    auto r = appel("ecrire_sauvegarde_auto", {{"lieu", lieu}, {"nomFichier", NOM}, {"contenuBase64", "QUJD"}});
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.erreur, "Support amovible absent : " + lieu);
  }
}

TEST_F(CommandesSauvegardes, UnSupportRetireDonneLeMessageSansRienEcrire) {
  const std::string lieu = cle();
  // Deleting the medium's folder mimics unplugging it before the write.
  fs::remove_all(lieu);
  auto r = appel("ecrire_sauvegarde_auto", {{"lieu", lieu}, {"nomFichier", NOM}, {"contenuBase64", "QUJD"}});
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.erreur, "Support amovible absent : " + lieu);
  // The refused write must not recreate the folder.
  EXPECT_FALSE(fs::exists(lieu));
  // Listing a missing medium fails instead of returning an empty array.
  EXPECT_FALSE(appel("lister_sauvegardes_auto", {{"lieu", lieu}}).ok);
}

class NomsRefuses : public CommandesSauvegardes, public ::testing::WithParamInterface<std::string> {};

TEST_P(NomsRefuses, NiEcritNiLuNiSupprime) {
  const std::string nom = GetParam();
  // A bystander file beside the backup folder. It must still exist afterwards, so a name like
  // ../autre.txt must never reach it.
  std::ofstream(racine / "docs" / "autre.txt") << "x";
  // The backup folder exists, so each refusal comes from the name check and not from a missing
  // folder.
  fs::create_directories(racine / "docs" / DOSSIER_SAUVEGARDES_AUTO);
  for (const char *commande : {"ecrire_sauvegarde_auto", "lire_sauvegarde_auto", "supprimer_sauvegarde_auto"}) {
    // contenuBase64 is extra for lire and supprimer. The table ignores undeclared arguments, so
    // one object serves all three commands.
    auto r = appel(commande, {{"lieu", ""}, {"nomFichier", nom}, {"contenuBase64", "QUJD"}});
    EXPECT_FALSE(r.ok) << commande;
    EXPECT_EQ(r.erreur, "Nom de sauvegarde refusé : " + nom);
  }
  EXPECT_TRUE(fs::exists(racine / "docs" / "autre.txt"));
}

// The empty name is refused too, and its message ends right after the colon and space.
INSTANTIATE_TEST_SUITE_P(Noms, NomsRefuses,
                         ::testing::Values("../autre.txt", "snt-sauvegarde-1765600000000.korval.json",
                                           "snt-auto-1765600000000-0A1B2C3D.korval.json",
                                           "snt-auto-1765600000000-0a1b2c3d.korval.json/..",
                                           "../snt-auto-1765600000000-0a1b2c3d.korval.json",
                                           "snt-auto-176560000000-0a1b2c3d.korval.json", ""));

TEST_F(CommandesSauvegardes, NeListeQueSesPropresFichiers) {
  const fs::path dossier = racine / "docs" / DOSSIER_SAUVEGARDES_AUTO;
  // A directory whose name fits the pattern must be skipped, because only regular files are
  // listed.
  fs::create_directories(dossier / "snt-auto-1765600000001-0a1b2c3d.korval.json"); // a folder, not a file
  // A file whose name does not fit the pattern is skipped as well.
  std::ofstream(dossier / "copie manuelle.json") << "{}";
  std::ofstream(dossier / NOM) << "{}";
  // Only NOM remains in the listing, with taille 2 for its two bytes.
  EXPECT_EQ(json::parse(*appel("lister_sauvegardes_auto", {{"lieu", ""}}).valeur),
            json::parse(R"([{"nom":")" + NOM + R"(","taille":2}])"));
}

TEST_F(CommandesSauvegardes, RefuseUnContenuQuiNEstPasDuBase64) {
  // '*' is outside the base64 alphabet, and the decoder's own message is returned as the command's
  // error.
  auto r = appel("ecrire_sauvegarde_auto", {{"lieu", ""}, {"nomFichier", NOM}, {"contenuBase64", "QU*D"}});
  EXPECT_EQ(r.erreur, "Caractère base64 invalide");
  // Decoding fails before anything is written, so no file is left behind.
  EXPECT_FALSE(fs::exists(racine / "docs" / DOSSIER_SAUVEGARDES_AUTO / NOM));
}

TEST(SupportsDuSysteme, LitLesRacinesDeLaVariable) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows lists its removable drive letters; the roots variable is the POSIX lister's.";
#endif
  const fs::path r = fs::temp_directory_path() / "korval-racines-test";
  fs::create_directories(r / "a" / "USB1");
  fs::create_directories(r / "b" / "USB2");
  // Stands in for environment lookup. Only KORVAL_RACINES_AMOVIBLES gets an answer: two roots
  // joined by ':'.
  auto lister = supportsDuSysteme([&](const char *nom) -> std::optional<std::string> {
    if (std::string(nom) == "KORVAL_RACINES_AMOVIBLES") return (r / "a").string() + ":" + (r / "b").string();
    return std::nullopt;
  });
  // The lister returns the subfolders of both roots in root order, so a's USB1 comes before b's
  // USB2.
  auto supports = lister();
  ASSERT_EQ(supports.size(), 2u);
  EXPECT_EQ(supports[0].nom, "USB1");
  EXPECT_EQ(supports[1].nom, "USB2");
  fs::remove_all(r);
}

} // namespace
