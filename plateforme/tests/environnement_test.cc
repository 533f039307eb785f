// The environment and file names as UTF-8: a user folder whose name lies outside the ANSI
// code page (Windows) must come back letter for letter, and name a real folder.
#include "korval/plateforme/environnement.hh"

#include <gtest/gtest.h>

#include <fstream>

#ifdef _WIN32
#include <windows.h>
#else
#include <cstdlib>
#endif

namespace fs = std::filesystem;
using korval::plateforme::cheminDepuisUtf8;
using korval::plateforme::texteDuChemin;
using korval::plateforme::variableEnvironnement;

namespace {

// Set as the system holds it: wide on Windows, so the test does not go through the very
// ANSI conversion it checks for.
void definir(const char *nom, const std::string &utf8) {
#ifdef _WIN32
  const std::wstring nomLarge(nom, nom + std::char_traits<char>::length(nom));
  SetEnvironmentVariableW(nomLarge.c_str(), cheminDepuisUtf8(utf8).wstring().c_str());
#else
  ::setenv(nom, utf8.c_str(), 1);
#endif
}

void effacer(const char *nom) {
#ifdef _WIN32
  const std::wstring nomLarge(nom, nom + std::char_traits<char>::length(nom));
  SetEnvironmentVariableW(nomLarge.c_str(), nullptr);
#else
  ::unsetenv(nom);
#endif
}

} // namespace

TEST(Environnement, ValeursHorsDeLaPageDeCodeRelues) {
  // Latin with accents, Cyrillic, a letter outside the basic plane (two UTF-16 units).
  for (const std::string valeur : {"Zoé Mbuyì", "Мбуйи", "Ngɔ́ 𝒦"}) {
    definir("KORVAL_ESSAI_ENV", valeur);
    EXPECT_EQ(variableEnvironnement("KORVAL_ESSAI_ENV"), valeur);
  }
  definir("KORVAL_ESSAI_ENV", "");
  EXPECT_EQ(variableEnvironnement("KORVAL_ESSAI_ENV"), std::nullopt);
  effacer("KORVAL_ESSAI_ENV");
  EXPECT_EQ(variableEnvironnement("KORVAL_ESSAI_ENV"), std::nullopt);
  // Longer than a first guess at the buffer.
  const std::string longue(300, 'x');
  definir("KORVAL_ESSAI_ENV", longue);
  EXPECT_EQ(variableEnvironnement("KORVAL_ESSAI_ENV"), longue);
  effacer("KORVAL_ESSAI_ENV");
}

TEST(Environnement, CheminUtf8NommeLeVraiDossier) {
  const fs::path racine = fs::temp_directory_path() / "korval-env-essai";
  fs::remove_all(racine);
  definir("KORVAL_ESSAI_ENV", texteDuChemin(racine / cheminDepuisUtf8("Zoé Мбуйи")));
  const auto texte = variableEnvironnement("KORVAL_ESSAI_ENV");
  effacer("KORVAL_ESSAI_ENV");
  ASSERT_TRUE(texte);
  const fs::path dossier = cheminDepuisUtf8(*texte);
  fs::create_directories(dossier);
  std::ofstream(dossier / "f.txt") << "ok";
  // The folder on disk carries the name letter for letter.
  std::vector<std::string> noms;
  for (const auto &e : fs::directory_iterator(racine)) noms.push_back(texteDuChemin(e.path().filename()));
  EXPECT_EQ(noms, std::vector<std::string>{"Zoé Мбуйи"});
  EXPECT_TRUE(fs::exists(dossier / "f.txt"));
  EXPECT_EQ(texteDuChemin(dossier), *texte);
  fs::remove_all(racine);
}
