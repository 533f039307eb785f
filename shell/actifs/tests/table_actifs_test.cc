#include "korval/actifs/table_actifs.hh"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;
using korval::actifs::chemins_actifs;
using korval::actifs::lire_actif;
using korval::actifs::type_mime_par_extension;

namespace {
std::string lire_fichier(const fs::path &p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}
} // namespace

struct CasMime {
  const char *nom;
  const char *type;
};

class TypeMime : public ::testing::TestWithParam<CasMime> {};

TEST_P(TypeMime, SelonExtension) { EXPECT_EQ(type_mime_par_extension(GetParam().nom), GetParam().type); }

INSTANTIATE_TEST_SUITE_P(
    Table, TypeMime,
    ::testing::Values(CasMime{"index.html", "text/html; charset=utf-8"}, CasMime{"INDEX.HTML", "text/html; charset=utf-8"},
                      CasMime{".html", "text/html; charset=utf-8"},
                      CasMime{"assets/a.js", "application/javascript; charset=utf-8"},
                      CasMime{"x.mjs", "application/javascript; charset=utf-8"},
                      CasMime{".js", "application/javascript; charset=utf-8"},
                      CasMime{"s.CSS", "text/css; charset=utf-8"}, CasMime{"icones/menu.svg", "image/svg+xml"},
                      CasMime{"l.png", "image/png"}, CasMime{"p.jpg", "image/jpeg"}, CasMime{"p.JPEG", "image/jpeg"},
                      CasMime{"KORVAL_GATE_PASS.json", "application/json; charset=utf-8"},
                      CasMime{"f.woff2", "font/woff2"}, CasMime{"favicon.ico", "image/x-icon"},
                      CasMime{"police.ttf", "application/octet-stream"}, CasMime{"html", "application/octet-stream"},
                      CasMime{"js", "application/octet-stream"}, CasMime{"", "application/octet-stream"}));

TEST(TableActifs, CheminAbsentOuMalFormeNExistePas) {
  EXPECT_FALSE(lire_actif("absent.html"));
  EXPECT_FALSE(lire_actif("/index.html"));
  EXPECT_FALSE(lire_actif(""));
}

TEST(TableActifs, CheminsTriesSansBarreInitiale) {
  const auto chemins = chemins_actifs();
  EXPECT_TRUE(std::is_sorted(chemins.begin(), chemins.end()));
  for (const auto &c : chemins)
    EXPECT_NE(c.front(), '/') << c;
}

// The table is generated from the web build; each entry must give back that file's exact
// bytes and the type its name calls for, and no file of the build may be missing.
TEST(TableActifs, RestitueChaqueFichierDeLaConstruction) {
  const fs::path dist = KORVAL_DIST_TEST;
  if (!fs::exists(dist / "index.html"))
    GTEST_SKIP() << "pas de construction web dans " << dist;
  std::size_t nb_fichiers = 0;
  for (const auto &e : fs::recursive_directory_iterator(dist)) {
    if (!e.is_regular_file())
      continue;
    ++nb_fichiers;
    const std::string chemin = fs::relative(e.path(), dist).generic_string();
    auto actif = lire_actif(chemin);
    ASSERT_TRUE(actif) << chemin;
    EXPECT_EQ(actif->contenu, lire_fichier(e.path())) << chemin;
    EXPECT_EQ(actif->type_mime, type_mime_par_extension(chemin)) << chemin;
  }
  EXPECT_EQ(chemins_actifs().size(), nb_fichiers);
  auto index = lire_actif("index.html");
  ASSERT_TRUE(index);
  EXPECT_NE(index->contenu.find("<title>KORVAL Santelia Pro</title>"), std::string::npos);
}
