// The crash-safe writer on the real file system: whole replacement, rights, links, failures
// that leave nothing behind, and concurrent writers of one name.
#include "korval/plateforme/fichiers.hh"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <process.h>

#include "korval/plateforme/droits_windows.hh"
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;
using korval::plateforme::Acces;
using korval::plateforme::ecrireFichierAtomique;

namespace {

std::string lire(const fs::path &p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

#ifdef _WIN32
long idProcessus() { return static_cast<long>(::_getpid()); }
#else
long idProcessus() { return static_cast<long>(::getpid()); }
unsigned droits(const fs::path &p) {
  struct stat st {};
  return ::lstat(p.c_str(), &st) == 0 ? static_cast<unsigned>(st.st_mode & 0777) : 0u;
}
#endif

class EcritureAtomique : public ::testing::Test {
protected:
  fs::path dossier;
  void SetUp() override {
    dossier = fs::temp_directory_path() / ("korval-plateforme-" + std::to_string(idProcessus()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dossier);
    fs::create_directories(dossier);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dossier, ec);
  }
  std::vector<std::string> noms() const {
    std::vector<std::string> n;
    for (const auto &e : fs::directory_iterator(dossier)) n.push_back(e.path().filename().string());
    std::sort(n.begin(), n.end());
    return n;
  }
};

} // namespace

TEST_F(EcritureAtomique, RemplaceEnEntierSansResteTemporaire) {
  const fs::path chemin = dossier / "etat.json";
  const std::string binaire("a\0b\xFF\0", 5);
  for (const std::string &octets : {std::string(100'000, 'x'), std::string("court"), std::string(), binaire}) {
    const auto s = ecrireFichierAtomique(chemin, octets, Acces::Ordinaire);
    ASSERT_TRUE(s.ok) << s.erreur;
    EXPECT_EQ(lire(chemin), octets);
    EXPECT_EQ(noms(), std::vector<std::string>{"etat.json"});
  }
}

#ifdef _WIN32
// The private file's access list names its owner alone, whatever the folder would lend it.
TEST_F(EcritureAtomique, DroitsSelonLAcces) {
  const fs::path ordinaire = dossier / "ordinaire.pdf", prive = dossier / "prive.json";
  ASSERT_TRUE(ecrireFichierAtomique(ordinaire, "a", Acces::Ordinaire).ok);
  EXPECT_FALSE(korval::plateforme::reserveAuProprietaire(ordinaire));
  std::ofstream(prive) << "ancien";
  ASSERT_TRUE(ecrireFichierAtomique(prive, "jetons", Acces::Prive).ok);
  EXPECT_TRUE(korval::plateforme::reserveAuProprietaire(prive));
  EXPECT_EQ(lire(prive), "jetons");
}
#else
TEST_F(EcritureAtomique, DroitsSelonLAcces) {
  const mode_t masque = ::umask(022);
  ::umask(masque);
  const fs::path ordinaire = dossier / "ordinaire.pdf", prive = dossier / "prive.json";
  ASSERT_TRUE(ecrireFichierAtomique(ordinaire, "a", Acces::Ordinaire).ok);
  EXPECT_EQ(droits(ordinaire), 0666u & ~static_cast<unsigned>(masque));

  // A wider file already there does not lend its rights to the private one replacing it.
  std::ofstream(prive) << "ancien";
  fs::permissions(prive, fs::perms::all);
  ASSERT_TRUE(ecrireFichierAtomique(prive, "jetons", Acces::Prive).ok);
  EXPECT_EQ(droits(prive), 0600u);
  EXPECT_EQ(lire(prive), "jetons");
}
#endif

TEST_F(EcritureAtomique, LienSymboliqueRemplacePasSuivi) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows ne crée un lien symbolique qu'avec les droits d'administrateur ou le mode développeur.";
#endif
  const fs::path victime = dossier / "victime.txt", chemin = dossier / "etat.json";
  std::ofstream(victime) << "intact";
  fs::create_symlink(victime, chemin);
  ASSERT_TRUE(ecrireFichierAtomique(chemin, "nouveau", Acces::Prive).ok);
  EXPECT_FALSE(fs::is_symlink(chemin));
  EXPECT_EQ(lire(chemin), "nouveau");
  EXPECT_EQ(lire(victime), "intact");
}

TEST_F(EcritureAtomique, EchecsDonnentLeTexteDuSystemeEtNeLaissentRien) {
  // No such folder.
  auto s = ecrireFichierAtomique(dossier / "absent" / "a.pdf", "abc", Acces::Ordinaire);
  EXPECT_FALSE(s.ok);
#ifdef _WIN32
  EXPECT_FALSE(s.erreur.empty());
#else
  EXPECT_EQ(s.erreur, std::error_code(ENOENT, std::generic_category()).message());
#endif
  EXPECT_TRUE(noms().empty());

  // A folder holds the name: it survives with its content, and no temporary file stays.
  fs::create_directories(dossier / "a.pdf" / "dedans");
  s = ecrireFichierAtomique(dossier / "a.pdf", "abc", Acces::Ordinaire);
  EXPECT_FALSE(s.ok);
  EXPECT_FALSE(s.erreur.empty());
  EXPECT_TRUE(fs::is_directory(dossier / "a.pdf" / "dedans"));
  EXPECT_EQ(noms(), std::vector<std::string>{"a.pdf"});

  // A folder that cannot be written into (not when the tests run as root, who may). Windows
  // has no such mode bits: its refusals come from access lists.
#ifndef _WIN32
  if (::geteuid() != 0) {
    fs::create_directories(dossier / "ferme");
    fs::permissions(dossier / "ferme", fs::perms::owner_read | fs::perms::owner_exec);
    s = ecrireFichierAtomique(dossier / "ferme" / "a.pdf", "abc", Acces::Ordinaire);
    EXPECT_EQ(s.erreur, std::error_code(EACCES, std::generic_category()).message());
    fs::permissions(dossier / "ferme", fs::perms::owner_all);
    EXPECT_TRUE(fs::is_empty(dossier / "ferme"));
  }
#endif
}

// Eight writers saving one name twenty times each while a reader keeps opening it: every
// save succeeds, and the reader only ever sees a whole content.
TEST_F(EcritureAtomique, EcrivainsSimultanesDuMemeNom) {
  const fs::path chemin = dossier / "meme.csv";
  std::vector<std::string> contenus;
  for (char c = 'A'; c < 'I'; ++c) contenus.emplace_back(200'000, c);
  std::vector<std::thread> fils;
  std::vector<int> reussis(contenus.size(), 0);
  std::vector<std::string> erreurs(contenus.size());
  std::atomic<bool> fini{false};
  std::atomic<int> lecturesPartielles{0};
  std::thread lecteur([&] {
    while (!fini) {
      const std::string vu = lire(chemin);
      if (!vu.empty() && std::find(contenus.begin(), contenus.end(), vu) == contenus.end()) ++lecturesPartielles;
    }
  });
  for (std::size_t i = 0; i < contenus.size(); ++i)
    fils.emplace_back([&, i] {
      for (int k = 0; k < 20; ++k) {
        const auto s = ecrireFichierAtomique(chemin, contenus[i], Acces::Ordinaire);
        reussis[i] += s.ok;
        if (!s.ok) erreurs[i] = s.erreur;
      }
    });
  for (auto &f : fils) f.join();
  fini = true;
  lecteur.join();
  for (std::size_t i = 0; i < contenus.size(); ++i) EXPECT_EQ(reussis[i], 20) << erreurs[i];
  EXPECT_EQ(lecturesPartielles, 0);
  const std::string final = lire(chemin);
  EXPECT_NE(std::find(contenus.begin(), contenus.end(), final), contenus.end()) << final.substr(0, 16);
  EXPECT_EQ(noms(), std::vector<std::string>{"meme.csv"});
}
