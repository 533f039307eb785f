// The table generated from tests/dist_essai must give back each file byte for byte: nested
// folders, a name with a space, an upper-case extension, binary bytes with NULs, an empty file.
#include "korval/actifs/table_actifs.hh"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <zlib.h>

namespace fs = std::filesystem;
using korval::actifs::cheminsActifs;
using korval::actifs::lireActif;
using korval::actifs::lireActifGzip;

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

// The stored stream is plain gzip, sent as it is to browsers: magic, deflate, no time or
// name in its header (the same web build gives the same table), and it inflates to the file.
TEST(GenerateurTableActifs, FluxGzipTelQuel) {
  for (const auto &chemin : cheminsActifs()) {
    const auto gzip = lireActifGzip(chemin);
    ASSERT_TRUE(gzip) << chemin;
    ASSERT_GE(gzip->size(), 18u) << chemin;
    EXPECT_EQ(gzip->substr(0, 3), std::string_view("\x1f\x8b\x08", 3)) << chemin;
    EXPECT_EQ(gzip->substr(3, 5), std::string_view("\0\0\0\0\0", 5)) << chemin; // no flags, no mtime

    z_stream z{};
    ASSERT_EQ(inflateInit2(&z, 15 + 16), Z_OK);
    std::string sortie(lireActif(chemin)->contenu.size() + 16, '\0');
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(gzip->data()));
    z.avail_in = static_cast<uInt>(gzip->size());
    z.next_out = reinterpret_cast<Bytef *>(sortie.data());
    z.avail_out = static_cast<uInt>(sortie.size());
    EXPECT_EQ(inflate(&z, Z_FINISH), Z_STREAM_END) << chemin;
    sortie.resize(z.total_out);
    inflateEnd(&z);
    EXPECT_EQ(sortie, lireFichier(fs::path(KORVAL_DIST_ESSAI) / chemin)) << chemin;
  }
  EXPECT_FALSE(lireActifGzip("absent.js"));
}

TEST(GenerateurTableActifs, RechercheExacte) {
  for (const char *absent : {"assets/app-xyz.js", "INDEX.HTML", "/index.html", "index.htm", "icones", "medias/", "zzz"})
    EXPECT_FALSE(lireActif(absent)) << absent;
}
