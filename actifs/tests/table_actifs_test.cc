#include "korval/actifs/table_actifs.hh"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

using korval::actifs::cheminsActifs;
using korval::actifs::lireActif;
using korval::actifs::typeMimeParExtension;

struct CasMime {
  const char *nom;
  const char *type;
};

class TypeMime : public ::testing::TestWithParam<CasMime> {};

TEST_P(TypeMime, SelonExtension) { EXPECT_EQ(typeMimeParExtension(GetParam().nom), GetParam().type); }

INSTANTIATE_TEST_SUITE_P(
    Table, TypeMime,
    ::testing::Values(CasMime{"index.html", "text/html; charset=utf-8"},
                      CasMime{"INDEX.HTML", "text/html; charset=utf-8"}, CasMime{".html", "text/html; charset=utf-8"},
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
  EXPECT_FALSE(lireActif("absent.html"));
  EXPECT_FALSE(lireActif("/index.html"));
  EXPECT_FALSE(lireActif(""));
}

TEST(TableActifs, CheminsTriesSansBarreInitiale) {
  const auto chemins = cheminsActifs();
  EXPECT_TRUE(std::is_sorted(chemins.begin(), chemins.end()));
  for (const auto &c : chemins) EXPECT_NE(c.front(), '/') << c;
}

// The product's table is the web build: when there is one, the page is in it, every entry
// decompresses with the type its name calls for, and what the page loads is in the table too.
TEST(TableActifs, ContientLaPageEtCeQuElleCharge) {
  const auto chemins = cheminsActifs();
  if (chemins.empty()) GTEST_SKIP() << "table d'actifs vide (pas de construction web)";
  for (const auto &chemin : chemins) {
    auto actif = lireActif(chemin);
    ASSERT_TRUE(actif) << chemin;
    EXPECT_EQ(actif->type_mime, typeMimeParExtension(chemin)) << chemin;
  }
  auto index = lireActif("index.html");
  ASSERT_TRUE(index);
  EXPECT_NE(index->contenu.find("<title>KORVAL Santelia Pro"), std::string::npos);
  const std::regex reference(R"#((?:src|href)="(?:\./)?([^"#?:]+)")#");
  int nb = 0;
  for (std::sregex_iterator it(index->contenu.begin(), index->contenu.end(), reference), fin; it != fin; ++it, ++nb)
    EXPECT_TRUE(lireActif((*it)[1].str())) << (*it)[1].str();
  EXPECT_GT(nb, 0);
}
