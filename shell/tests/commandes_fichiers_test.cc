/*
 * Exercises the local file-saving command and the external link opener against a temporary folder.
 * LanceurEssai records what would be opened and can simulate a failure, variables builds an
 * environment reader from a map, and the DossierTemporaire fixture gives each test its own folder.
 * Tests call the functions directly and also through a TableCommandes, so argument checking is
 * covered too. Two tests write the same name from several threads and require one whole content
 * and no leftover files.
 */
#include "korval/shell/commandes_fichiers.hh"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <thread>

namespace fs = std::filesystem;
using namespace korval::shell;
using nlohmann::json;

namespace {

// Fake launcher: each target is appended to ouverts, and echec, when set, is returned as the
// launch error; left empty, every launch succeeds.
class LanceurEssai final : public korval::plateforme::Lanceur {
public:
  std::optional<std::string> echec;
  std::vector<std::string> ouverts;
  std::optional<std::string> ouvrir(const std::string &cible) override {
    ouverts.push_back(cible);
    return echec;
  }
};

// The whole file as bytes; a missing file gives an empty string.
std::string lire(const fs::path &p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

// The process environment, as the program reads it (setenv is POSIX only).
void definirVariable(const char *nom, const std::string &valeur) {
#ifdef _WIN32
  // These change the real process environment, which only the tests reading it through
  // variablesProcessus see.
  _putenv_s(nom, valeur.c_str());
#else
  ::setenv(nom, valeur.c_str(), 1);
#endif
}
void retirerVariable(const char *nom) {
#ifdef _WIN32
  _putenv_s(nom, ""); // an empty value removes it
#else
  ::unsetenv(nom);
#endif
}

// The map is copied into the reader, and a name absent from it reads as unset, so a test picks its
// environment without touching the process.
LireVariable variables(std::map<std::string, std::string> valeurs) {
  return [valeurs](const char *nom) -> std::optional<std::string> {
    auto it = valeurs.find(nom);
    return it == valeurs.end() ? std::nullopt : std::optional(it->second);
  };
}

// A private folder per test, removed afterwards.
class DossierTemporaire : public ::testing::Test {
protected:
  fs::path racine;
  void SetUp() override {
    // The folder name joins the run's random seed and the test name, so no two tests share a
    // folder; remove_all first clears whatever an earlier run left.
    racine = fs::temp_directory_path() /
             ("korval-shell-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(racine);
    fs::create_directories(racine);
  }
  void TearDown() override {
    std::error_code ec;
    // Owner permissions are restored before removal, so a folder a test made unwritable can still
    // be deleted; errors are ignored.
    fs::permissions(racine, fs::perms::owner_all, ec);
    fs::remove_all(racine, ec);
  }
  // Sorted names, so comparisons do not depend on directory order.
  std::vector<std::string> contenu(const fs::path &dossier) {
    std::vector<std::string> noms;
    for (const auto &e : fs::directory_iterator(dossier)) noms.push_back(e.path().filename().string());
    std::sort(noms.begin(), noms.end());
    return noms;
  }
};

} // namespace

TEST(DossierBaseDocuments, OrdreDesVariables) {
  const fs::path tmp = fs::temp_directory_path();
  // Each case removes the winning variable of the case before. USERPROFILE plus Documents comes
  // first, then LOCALAPPDATA used as is, then HOME plus Documents, then XDG_DATA_HOME as is; with
  // none of them set, the temporary folder is used.
  const std::pair<std::map<std::string, std::string>, fs::path> cas[] = {
      {{{"USERPROFILE", "/u"}, {"LOCALAPPDATA", "/l"}, {"HOME", "/h"}}, fs::path("/u") / "Documents"},
      {{{"LOCALAPPDATA", "/l"}, {"HOME", "/h"}}, fs::path("/l")}, // no "Documents" level
      {{{"HOME", "/h"}, {"XDG_DATA_HOME", "/x"}}, fs::path("/h") / "Documents"},
      {{{"XDG_DATA_HOME", "/x"}}, fs::path("/x")},
      {{}, tmp},
  };
  for (const auto &[env, attendu] : cas) EXPECT_EQ(dossierBaseDocuments(variables(env)), attendu) << attendu;
}

TEST_F(DossierTemporaire, EnregistreDansLeDossierNettoyeEtRemplaceEnEntier) {
  LanceurEssai lanceur;
  // The accented name shows the cleaning: each two-byte letter becomes a single "_", so "été"
  // turns into "_t_".
  auto r = enregistrerFichierLocal("KORVAL Santelia Pro", "Fiche été.pdf", "QUJDREVG", false, racine, lanceur);
  ASSERT_TRUE(r.ok) << r.erreur;
  const fs::path attendu = racine / "KORVAL Santelia Pro" / "Fiche _t_.pdf";
  EXPECT_EQ(r.valeur, attendu.string());
  EXPECT_EQ(lire(attendu), "ABCDEF");

  // Shorter content: nothing of the first file may remain, and no temporary file is left.
  r = enregistrerFichierLocal("KORVAL Santelia Pro", "Fiche été.pdf", "WFk=", false, racine, lanceur);
  ASSERT_TRUE(r.ok) << r.erreur;
  EXPECT_EQ(lire(attendu), "XY");
  EXPECT_EQ(contenu(racine / "KORVAL Santelia Pro"), std::vector<std::string>{"Fiche _t_.pdf"});
  // ouvrirApres was false on both saves, so nothing was launched.
  EXPECT_TRUE(lanceur.ouverts.empty());
}

TEST_F(DossierTemporaire, NomsInterditsDonnentLesDefauts) {
  LanceurEssai lanceur;
  // The folder ".." trims to nothing, and the file name still holds ".." after cleaning, so both
  // take their defaults; only the default app folder appears at the root, and empty base64 content
  // is accepted.
  auto r = enregistrerFichierLocal("..", "rapport/../../x.pdf", "", false, racine, lanceur);
  ASSERT_TRUE(r.ok) << r.erreur;
  EXPECT_EQ(r.valeur, (racine / "KORVAL" / "document-korval.pdf").string());
  EXPECT_EQ(contenu(racine), std::vector<std::string>{"KORVAL"});
}

TEST_F(DossierTemporaire, Base64InvalideNEcritRien) {
  LanceurEssai lanceur;
  // The '*' is refused before any folder is made, and no launch is attempted even though
  // ouvrirApres is true.
  auto r = enregistrerFichierLocal("KORVAL", "a.pdf", "QU*D", true, racine, lanceur);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.erreur, "Caractère base64 invalide");
  EXPECT_TRUE(contenu(racine).empty());
  EXPECT_TRUE(lanceur.ouverts.empty());
}

TEST_F(DossierTemporaire, OuvrirApresDemandeLOuvertureEtIgnoreSonEchec) {
  LanceurEssai lanceur;
  lanceur.echec = "No such file or directory";
  // A launch failure does not fail the save: the answer is still the path, the same text handed to
  // the launcher. The '&' and the quote each become "_".
  auto r = enregistrerFichierLocal("KORVAL", "a & b\".pdf", "QUJD", true, racine, lanceur);
  ASSERT_TRUE(r.ok) << r.erreur;
  ASSERT_EQ(lanceur.ouverts.size(), 1u);
  EXPECT_EQ(lanceur.ouverts[0], (racine / "KORVAL" / "a _ b_.pdf").string());
  EXPECT_EQ(r.valeur, lanceur.ouverts[0]);
}

TEST_F(DossierTemporaire, DossierImpossibleACreer) {
  LanceurEssai lanceur;
  // A plain file holding the folder's name makes folder creation fail, and the message must carry
  // a reason after its prefix.
  std::ofstream(racine / "KORVAL") << "un fichier occupe le nom du dossier";
  auto r = enregistrerFichierLocal("KORVAL", "a.pdf", "QUJD", false, racine, lanceur);
  EXPECT_FALSE(r.ok);
  EXPECT_TRUE(r.erreur.starts_with("Création dossier impossible : ")) << r.erreur;
  EXPECT_GT(r.erreur.size(), std::string("Création dossier impossible : ").size());
}

TEST_F(DossierTemporaire, FichierImpossibleAEcrire) {
  LanceurEssai lanceur;
  // A folder already holds the file's name: the old entry must survive untouched.
  fs::create_directories(racine / "KORVAL" / "a.pdf" / "dedans");
  auto r = enregistrerFichierLocal("KORVAL", "a.pdf", "QUJD", false, racine, lanceur);
  EXPECT_FALSE(r.ok);
  EXPECT_TRUE(r.erreur.starts_with("Écriture fichier impossible : ")) << r.erreur;
  EXPECT_TRUE(fs::is_directory(racine / "KORVAL" / "a.pdf" / "dedans"));
  // Only a.pdf is in the folder, so no temporary file was left beside it.
  EXPECT_EQ(contenu(racine / "KORVAL"), std::vector<std::string>{"a.pdf"});
}

TEST_F(DossierTemporaire, EnregistrementsSimultanesDuMemeNom) {
  LanceurEssai lanceur;
  std::vector<std::thread> fils;
  std::mutex m;
  std::vector<ResultatCommande> resultats;
  const char *contenus[] = {"QUFBQQ==", "QkJCQg==", "Q0NDQw==", "RERERA=="}; // AAAA BBBB CCCC DDDD
  // Four threads save the same name at once. Each save must succeed, and the file left must be
  // exactly one of the four contents.
  for (const char *c : contenus)
    fils.emplace_back([&, c] {
      auto r = enregistrerFichierLocal("KORVAL", "meme.csv", c, false, racine, lanceur);
      // The mutex guards only the shared result vector.
      std::lock_guard v(m);
      resultats.push_back(r);
    });
  for (auto &f : fils) f.join();
  for (const auto &r : resultats) EXPECT_TRUE(r.ok) << r.erreur;
  const std::string final = lire(racine / "KORVAL" / "meme.csv");
  EXPECT_TRUE(final == "AAAA" || final == "BBBB" || final == "CCCC" || final == "DDDD") << final;
  EXPECT_EQ(contenu(racine / "KORVAL"), std::vector<std::string>{"meme.csv"});
}

// Eight pages saving the same export twenty times each through the command: every save
// succeeds (on Windows, replacing a name another save is renaming is refused for a moment),
// and the file left is one whole content.
TEST_F(DossierTemporaire, EnregistrementsSimultanesParLaCommande) {
  LanceurEssai lanceur;
  TableCommandes table;
  // LOCALAPPDATA wins the variable order, so the base folder is the test folder itself.
  enregistrerCommandesFichiers(table, lanceur, variables({{"LOCALAPPDATA", racine.string()}}));
  constexpr int FILS = 8, ENREGISTREMENTS = 20;
  std::vector<std::thread> fils;
  std::vector<int> reussis(FILS, 0);
  std::vector<std::string> erreurs(FILS);
  for (int i = 0; i < FILS; ++i)
    fils.emplace_back([&, i] {
      // Each thread writes 30,000 copies of its own letter. Since 30,000 is a multiple of 3, the
      // loop's reads at k + 1 and k + 2 stay in bounds and no padding is needed, giving 40,000
      // characters.
      const std::string octets(30'000, static_cast<char>('A' + i));
      std::string encode;
      static constexpr char ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
      for (std::size_t k = 0; k < octets.size(); k += 3) {
        const auto b = (static_cast<unsigned>(octets[k]) << 16) | (static_cast<unsigned>(octets[k + 1]) << 8) |
                       static_cast<unsigned>(octets[k + 2]);
        for (int d = 18; d >= 0; d -= 6) encode += ALPHABET[(b >> d) & 63];
      }
      for (int k = 0; k < ENREGISTREMENTS; ++k) {
        auto r = table.invoquer(
            "enregistrer_fichier_local",
            {{"dossierApp", "KORVAL"}, {"nomFichier", "meme.csv"}, {"contenuBase64", encode}, {"ouvrirApres", false}});
        if (r.ok)
          ++reussis[static_cast<std::size_t>(i)];
        else
          erreurs[static_cast<std::size_t>(i)] = r.erreur;
      }
    });
  for (auto &f : fils) f.join();
  for (int i = 0; i < FILS; ++i)
    EXPECT_EQ(reussis[static_cast<std::size_t>(i)], ENREGISTREMENTS) << erreurs[static_cast<std::size_t>(i)];
  const std::string final = lire(racine / "KORVAL" / "meme.csv");
  ASSERT_EQ(final.size(), 30'000u);
  // One exact length and one repeated letter show that the file came whole from a single save.
  EXPECT_EQ(final, std::string(30'000, final[0]));
  EXPECT_EQ(contenu(racine / "KORVAL"), std::vector<std::string>{"meme.csv"});
}

// Through the table, with the environment of the process as the program reads it.
TEST_F(DossierTemporaire, CommandeSousUnHomeTemporaire) {
  // With USERPROFILE and LOCALAPPDATA removed, HOME decides, and the file lands under its
  // Documents folder.
  for (const char *v : {"USERPROFILE", "LOCALAPPDATA"}) retirerVariable(v);
  definirVariable("HOME", racine.string());
  LanceurEssai lanceur;
  TableCommandes table;
  enregistrerCommandesFichiers(table, lanceur, variablesProcessus());
  auto r = table.invoquer("enregistrer_fichier_local", {{"dossierApp", "KORVAL Santelia Pro"},
                                                        {"nomFichier", "liste.csv"},
                                                        {"contenuBase64", "QUJD"},
                                                        {"ouvrirApres", false}});
  ASSERT_TRUE(r.ok) << r.erreur;
  EXPECT_EQ(lire(racine / "Documents" / "KORVAL Santelia Pro" / "liste.csv"), "ABC");

  // LOCALAPPDATA now outranks HOME and is used without a Documents level. It is removed right
  // after, so later tests keep their environment.
  definirVariable("LOCALAPPDATA", (racine / "local").string());
  r = table.invoquer("enregistrer_fichier_local", {{"dossierApp", "KORVAL Santelia Pro"},
                                                   {"nomFichier", "liste.csv"},
                                                   {"contenuBase64", "QUJD"},
                                                   {"ouvrirApres", false}});
  retirerVariable("LOCALAPPDATA");
  ASSERT_TRUE(r.ok) << r.erreur;
  EXPECT_EQ(r.valeur, (racine / "local" / "KORVAL Santelia Pro" / "liste.csv").string());

  r = table.invoquer("enregistrer_fichier_local",
                     {{"dossierApp", "K"}, {"nomFichier", "x.pdf"}, {"contenuBase64", "QUJD"}});
  EXPECT_EQ(r.erreur, "Commande enregistrer_fichier_local : argument « ouvrirApres » manquant.");
  EXPECT_FALSE(fs::exists(racine / "Documents" / "K"));
}

// One URL, and whether the opener must accept it.
struct CasUrl {
  const char *url;
  bool autorisee;
};

class OuvrirUrlExterne : public ::testing::TestWithParam<CasUrl> {};

TEST_P(OuvrirUrlExterne, ListeAutorisee) {
  LanceurEssai lanceur;
  auto r = ouvrirUrlExterne(GetParam().url, lanceur);
  // An accepted URL gives no value and reaches the launcher unchanged.
  if (GetParam().autorisee) {
    ASSERT_TRUE(r.ok) << r.erreur;
    EXPECT_EQ(r.valeur, std::nullopt);
    EXPECT_EQ(lanceur.ouverts, std::vector<std::string>{GetParam().url}); // passed whole, as one argument
  } else {
    // A refused URL gets one fixed message, and nothing is launched.
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.erreur, "Seule l'ouverture volontaire de WhatsApp ou des Pass officiels KORVAL est autorisée.");
    EXPECT_TRUE(lanceur.ouverts.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, OuvrirUrlExterne,
    ::testing::Values(CasUrl{"https://wa.me/22501020304?text=Bonjour%20%26%20merci", true},
                      CasUrl{"https://wa.me/?text=a\" & calc", true}, CasUrl{"https://korval.africa/pass", true},
                      CasUrl{"https://boutique.korval.africa/", true}, CasUrl{"http://wa.me/225", false},
                      CasUrl{"HTTPS://wa.me/225", false}, CasUrl{"https://WA.ME/225", false},
                      CasUrl{"https://wa.me", false}, CasUrl{"https://wa.me.exemple.com/", false},
                      CasUrl{"https://korval.africa.exemple.com/", false}, CasUrl{" https://wa.me/225", false},
                      CasUrl{"file:///etc/passwd", false}, CasUrl{"", false}));

TEST(OuvrirUrlExterne, ProcessusImpossibleALancer) {
  LanceurEssai lanceur;
  lanceur.echec = "No such file or directory";
  // The launcher's error text follows the fixed prefix in the message.
  auto r = ouvrirUrlExterne("https://wa.me/1", lanceur);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.erreur, "Ouverture externe impossible : No such file or directory");
}
