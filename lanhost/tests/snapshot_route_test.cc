// The snapshot route's pure parts: Accept-Encoding, If-None-Match and `depuis` as devices and
// proxies write them, the gzip stream joined from a per-request part and a shared one, and
// the delta journal's limits (a wholesale republication, a forgotten revision).
#include <algorithm>
#include <gtest/gtest.h>

#include <zlib.h>

#include "aide_test.hh"
#include "compression.hh"
#include "delta.hh"
#include "requete.hh"
#include "snapshot_route.hh"

namespace korval::lanhost {
namespace {

// Decodes a gzip stream in the test: windowBits 16 + 15 makes zlib expect a gzip wrapper rather
// than a zlib one. Output comes out in 4 KiB chunks until inflate stops returning Z_OK, and only
// Z_STREAM_END counts as success.
std::string inflerGzip(const std::string &gz) {
  z_stream z{};
  EXPECT_EQ(inflateInit2(&z, 16 + 15), Z_OK);
  z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(gz.data()));
  z.avail_in = static_cast<uInt>(gz.size());
  std::string sortie;
  char tampon[4096];
  int r = Z_OK;
  // Z_OK means more output may follow. A truncated stream ends the loop with Z_BUF_ERROR, and the
  // expectation below then fails.
  while (r == Z_OK) {
    z.next_out = reinterpret_cast<Bytef *>(tampon);
    z.avail_out = sizeof tampon;
    r = inflate(&z, Z_NO_FLUSH);
    sortie.append(tampon, sizeof tampon - z.avail_out);
  }
  EXPECT_EQ(r, Z_STREAM_END);
  EXPECT_EQ(z.avail_in, 0u); // one member, nothing after it
  inflateEnd(&z);
  return sortie;
}

// q=0 in any spelling refuses gzip and "*" accepts it. An explicit "gzip;q=0" wins over a later
// "*", and an empty header accepts nothing.
TEST(AccepteGzip, FormesDesNavigateursEtDesMandataires) {
  const std::pair<const char *, bool> cas[] = {
      {"gzip", true},           {"gzip, deflate, br", true},    {"GZIP", true},
      {"x-gzip", true},         {"deflate, br", false},         {"gzip;q=0", false},
      {"gzip; q=0.000", false}, {"gzip;q=0.5", true},           {"*", true},
      {"*;q=0", false},         {"gzip;q=0, *", false},         {"", false},
      {"identity", false},      {"br;q=1.0, gzip;q=0.8", true},
  };
  for (const auto &[valeur, attendu] : cas) EXPECT_EQ(accepteGzip(valeur), attendu) << valeur;
}

TEST(EtiquetteCorrespond, ListesEtoileEtFormesFaibles) {
  // The tag is quoted; a bare copy of it does not match.
  const std::string e = R"("ab-3-0123456789abcdef")";
  EXPECT_TRUE(etiquetteCorrespond(e, e));
  EXPECT_TRUE(etiquetteCorrespond(R"("x", "ab-3-0123456789abcdef")", e));
  EXPECT_TRUE(etiquetteCorrespond("W/" + e, e));
  EXPECT_TRUE(etiquetteCorrespond("*", e));
  EXPECT_FALSE(etiquetteCorrespond(R"("ab-4-0123456789abcdef")", e));
  EXPECT_FALSE(etiquetteCorrespond("ab-3-0123456789abcdef", e)); // unquoted
  // The tag depends on the body as well as on the prefix and revision, so equal revisions with
  // different text give different tags.
  EXPECT_NE(etiquetteSnapshot("ab", 3, R"({"id":"a"})"), etiquetteSnapshot("ab", 3, R"({"id":"b"})"));
}

// The value must be this start's prefix, a dot and a decimal revision. "%2E" decodes to the dot; a
// trailing character, a sign, a missing number or an overflowing one makes it nullopt.
TEST(LireDepuis, SeulementUneRevisionDeCeDemarrage) {
  EXPECT_EQ(lireDepuis("depuis=ab12.7", "ab12"), 7u);
  EXPECT_EQ(lireDepuis("x=1&depuis=ab12%2E42", "ab12"), 42u);
  for (const char *q : {"", "depuis=cd34.7", "depuis=ab12.", "depuis=ab12.7x", "depuis=ab12.-1", "depuis=ab12",
                        "depuis=ab12.99999999999999999999999"})
    EXPECT_FALSE(lireDepuis(q, "ab12")) << q;
}

TEST(Compression, PartieParRequeteEtPartagePartagesEnUnSeulFlux) {
  std::string grand;
  // Highly repetitive text, about 1.4 MB, so the gzip ratio check below is meaningful.
  for (int i = 0; i < 40'000; ++i) grand += R"({"id":"r)" + std::to_string(i) + R"(","nom":"Patient"},)";
  Reponse r{200,
            "application/json",
            R"({"compte":{"id":"c"},)",
            {std::make_shared<const std::string>(grand), std::make_shared<const std::string>("}")}};
  const std::string clair = r.texte();
  // Both copies start from the same shared_ptr parts, which is what lets the shared part's
  // compressed form be reused.
  Reponse premiere = r, seconde = r;
  compresserReponse(premiere);
  compresserReponse(seconde);
  EXPECT_EQ(inflerGzip(premiere.texte()), clair);
  EXPECT_NE(std::find(premiere.entetes.begin(), premiere.entetes.end(),
                      std::pair<std::string, std::string>{"Content-Encoding", "gzip"}),
            premiere.entetes.end());
  // The shared part was compressed once: both answers hand out the very same text.
  ASSERT_EQ(premiere.suite.size(), 2u);
  EXPECT_EQ(premiere.suite[0].get(), seconde.suite[0].get());
  // The repeated rows must compress to under a quarter of the plain size.
  EXPECT_LT(premiere.longueur(), clair.size() / 4);

  // A response with no shared part must still come out as one valid gzip member.
  Reponse petite{200, "application/json", R"({"ok":true})"};
  compresserReponse(petite);
  EXPECT_EQ(inflerGzip(petite.texte()), R"({"ok":true})");
}

TEST(JournalDelta, RepublicationEntiereEtRevisionsOubliees) {
  EtatHoteWifi etat;
  preparerJournal(etat);
  const auto publier = [&](int n, const std::string &prefixe) {
    Json t = Json::array();
    for (int i = 0; i < n; ++i) t.push_back(Json{{"id", prefixe + std::to_string(i)}});
    appliquerSnapshot(etat, Json{{"tables", {{"patients_dossiers", t}}}});
  };
  publier(10, "a");
  // The revision after ten rows a0 to a9.
  const auto r1 = etat.revision;
  publier(11, "a");
  // The second publication adds only a10, so the delta from r1 holds just that row.
  ASSERT_TRUE(partieDelta(etat, r1));
  EXPECT_NE(partieDelta(etat, r1)->find(R"("patients_dossiers":[{"id":"a10"}])"), std::string::npos);
  // More changed rows than the journal allows, so no delta can bridge from r1 and a client there
  // must take a full snapshot.
  publier(static_cast<int>(MAX_CHANGEMENTS_PUBLICATION) + 1, "b"); // everything republished
  EXPECT_FALSE(partieDelta(etat, r1));
  // A client already at the current revision gets a part, but a revision not yet reached is
  // refused.
  EXPECT_TRUE(partieDelta(etat, etat.revision));
  EXPECT_FALSE(partieDelta(etat, etat.revision + 1));
}

} // namespace
} // namespace korval::lanhost
