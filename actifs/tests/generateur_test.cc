// The table generated from tests/dist_essai must give back each file byte for byte: nested
// folders, a name with a space, an upper-case extension, binary bytes with NULs, an empty file.
#include "korval/actifs/table_actifs.hh"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;
using korval::actifs::cheminsActifs;
using korval::actifs::lireActif;

namespace {
std::string lireFichier(const fs::path &p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}
} // namespace

TEST(GenerateurTableActifs, CheminsTriesDuDossier) {
  EXPECT_EQ(cheminsActifs(), (std::vector<std::string>{"assets/app-XYZ.JS", "icones/menu ouvert.svg", "index.html",
                                                       "medias/logos/logo.png", "vide.txt"}));
}

TEST(GenerateurTableActifs, OctetsEtTypes) {
  const std::pair<const char *, const char *> attendus[] = {
      {"assets/app-XYZ.JS", "application/javascript; charset=utf-8"},
      {"icones/menu ouvert.svg", "image/svg+xml"},
      {"index.html", "text/html; charset=utf-8"},
      {"medias/logos/logo.png", "image/png"},
      {"vide.txt", "application/octet-stream"},
  };
  for (const auto &[chemin, type] : attendus) {
    auto actif = lireActif(chemin);
    ASSERT_TRUE(actif) << chemin;
    EXPECT_EQ(actif->contenu, lireFichier(fs::path(KORVAL_DIST_ESSAI) / chemin)) << chemin;
    EXPECT_EQ(actif->type_mime, type) << chemin;
  }
  EXPECT_EQ(lireActif("medias/logos/logo.png")->contenu.size(), 3008u);
  EXPECT_TRUE(lireActif("vide.txt")->contenu.empty());
}

TEST(GenerateurTableActifs, RechercheExacte) {
  for (const char *absent : {"assets/app-xyz.js", "INDEX.HTML", "/index.html", "index.htm", "icones", "medias/", "zzz"})
    EXPECT_FALSE(lireActif(absent)) << absent;
}
