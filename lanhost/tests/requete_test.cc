/*
 * Tests lireRequete, which reads one HTTP request from a FluxMemoire delivering the raw text in
 * chunks of a chosen size, together with lireLongueurContenu and decoderComposantUrl. Each test
 * checks one part of the result: the request line and path, incomplete heads, the head size limit,
 * Content-Length, the bearer token, gzip acceptance, and how the body is cut and capped.
 */
#include <gtest/gtest.h>

#include "aide_test.hh"
#include "requete.hh"

using namespace korval::lanhost;
using test::FluxMemoire;

namespace {
// morceau is the most the stream hands over per read; 1 makes the reader assemble the request byte
// by byte.
std::optional<Requete> lire(std::string brut, std::size_t morceau = 4096) {
  FluxMemoire f(std::move(brut), morceau);
  return lireRequete(f);
}
} // namespace

// The method is upper-cased and the path is percent-decoded with '+' read as a space, while the
// query is left raw.
TEST(LireRequete, LigneDeRequeteEtChemin) {
  const auto r = lire("get /icones/aide%2Esvg?x=%20a HTTP/1.1\r\nHost: h\r\n\r\n");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->methode, "GET");
  EXPECT_EQ(r->chemin, "/icones/aide.svg");
  EXPECT_EQ(r->requete, "x=%20a"); // the query stays raw
  EXPECT_EQ(lire("GET /a+b%20c HTTP/1.1\r\n\r\n")->chemin, "/a b c");
  EXPECT_EQ(lire("GET \t  /x\r\n\r\n")->chemin, "/x"); // runs of white space; version optional
}

TEST(LireRequete, EnteteIncompletOuInvalideNeDonneRien) {
  EXPECT_FALSE(lire("GET\r\n\r\n"));                   // no target
  EXPECT_FALSE(lire("\r\n\r\n"));                      // empty request line
  EXPECT_FALSE(lire("GET / HTTP/1.1\r\nHost: h\r\n")); // peer closes before the blank line
  EXPECT_FALSE(lire(""));
}

TEST(LireRequete, EnteteAuDelaDeLaLimite) {
  // Without a blank line the reader stops once it holds more than 65 535 bytes.
  std::string longue = "GET / HTTP/1.1\r\nX: " + std::string(200'000, 'a');
  FluxMemoire f(longue);
  EXPECT_FALSE(lireRequete(f));
  // The reader gives up after about TAILLE_MAX_ENTETE / TAILLE_LECTURE reads instead of draining
  // all 200 000 bytes.
  EXPECT_LE(f.lectures, static_cast<int>(TAILLE_MAX_ENTETE / TAILLE_LECTURE) + 2);
  // A head that ends just under the limit is read.
  std::string juste = "GET / HTTP/1.1\r\nX: " + std::string(65'000, 'a') + "\r\n\r\n";
  EXPECT_TRUE(lire(juste));
}

// Only digits with an optional leading '+' count, anything else gives 0; values above
// TAILLE_MAX_CORPS are capped, but one past the largest 64-bit value overflows and gives 0.
TEST(LireRequete, LongueurDeContenu) {
  const struct {
    const char *valeur;
    std::size_t attendu;
  } cas[] = {{"12", 12},
             {"+12", 12},
             {"", 0},
             {"+", 0},
             {"-1", 0},
             {"1 2", 0},
             {"12a", 0},
             {"10000000", TAILLE_MAX_CORPS},
             {"18446744073709551615", TAILLE_MAX_CORPS},
             {"18446744073709551616", 0}};
  for (const auto &c : cas) EXPECT_EQ(lireLongueurContenu(c.valeur), c.attendu) << c.valeur;
}

// The header name matches in any case, the scheme only as "Bearer", and the token is trimmed; a
// later Bearer header replaces an earlier token.
TEST(LireRequete, JetonPorteur) {
  const struct {
    const char *entetes;
    const char *jeton;
  } cas[] = {
      {"Authorization: Bearer abc\r\n", "abc"},
      {"authorization:bearer  tok \r\n", "tok"},
      {"AUTHORIZATION: Basic dXNlcjpwYXNz\r\n", ""},
      {"Authorization: BEARER abc\r\n", ""},
      {"Authorization: Bearer\r\n", ""},
      {"Authorization: Bearer un\r\nAuthorization: Bearer deux\r\n", "deux"},
      {"Authorization: Bearer un\r\nAuthorization: Basic x\r\n", "un"}, // another value leaves it as it was
      {"Pas de deux-points\r\n", ""},
  };
  for (const auto &c : cas) {
    const auto r = lire(std::string("GET / HTTP/1.1\r\n") + c.entetes + "\r\n");
    ASSERT_TRUE(r) << c.entetes;
    EXPECT_EQ(r->jeton, c.jeton) << c.entetes;
  }
}

// Whether a stored gzip file may go as it is: named or covered by "*", never with q=0.
TEST(LireRequete, AccepteGzip) {
  // "x-gzip" counts but "gzipped" does not; any zero q refuses; "*" covers gzip unless gzip itself
  // has q=0; separate headers are combined.
  const struct {
    const char *entetes;
    bool gzip;
  } cas[] = {
      {"", false},
      {"Accept-Encoding: gzip, deflate, br\r\n", true},
      {"accept-encoding:GZIP\r\n", true},
      {"Accept-Encoding: x-gzip\r\n", true},
      {"Accept-Encoding: br;q=1.0, gzip;q=0.5\r\n", true},
      {"Accept-Encoding: gzip;q=0\r\n", false},
      {"Accept-Encoding: gzip; q=0.000\r\n", false},
      {"Accept-Encoding: gzip;q=0.001\r\n", true},
      {"Accept-Encoding: *\r\n", true},
      {"Accept-Encoding: *, gzip;q=0\r\n", false},
      {"Accept-Encoding: identity\r\n", false},
      {"Accept-Encoding: gzipped, br\r\n", false},
      {"Accept-Encoding: br\r\nAccept-Encoding: gzip\r\n", true},
  };
  for (const auto &c : cas) {
    const auto r = lire(std::string("GET / HTTP/1.1\r\n") + c.entetes + "\r\n");
    ASSERT_TRUE(r) << c.entetes;
    EXPECT_EQ(r->accepte_gzip, c.gzip) << c.entetes;
  }
}

// The body stops at Content-Length; with no length it is empty; a short body keeps what arrived;
// with two length headers the last one (4) wins.
TEST(LireRequete, CorpsCoupeALaLongueurAnnoncee) {
  EXPECT_EQ(lire("POST / HTTP/1.1\r\nContent-Length: 3\r\n\r\nabcdef")->corps, "abc");
  EXPECT_EQ(lire("POST / HTTP/1.1\r\n\r\nabcdef")->corps, "");                               // no length: ignored
  EXPECT_EQ(lire("POST / HTTP/1.1\r\nContent-Length: 10\r\n\r\nabc")->corps, "abc");         // shorter: what arrived
  EXPECT_EQ(lire("POST / HTTP/1.1\r\nContent-Length: 6\r\n\r\nabcdef", 1)->corps, "abcdef"); // byte by byte
  EXPECT_EQ(lire("POST / HTTP/1.1\r\nContent-Length: 2\r\ncontent-length: 4\r\n\r\nabcdef")->corps, "abcd");
}

TEST(LireRequete, CorpsPlafonne) {
  // Ten million is capped to TAILLE_MAX_CORPS, and the body is read up to that cap.
  const auto r = lire("POST / HTTP/1.1\r\nContent-Length: 10000000\r\n\r\n" + std::string(5'000'000, 'x'));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->longueur_contenu, TAILLE_MAX_CORPS);
  EXPECT_EQ(r->corps.size(), TAILLE_MAX_CORPS);
}

// Broken or cut-off escapes stay literal: in "%%41" the first '%' is kept and "%41" gives A; a
// byte that is not valid UTF-8 becomes U+FFFD.
TEST(DecoderComposantUrl, Cas) {
  const struct {
    const char *entree, *attendu;
  } cas[] = {{"%41", "A"},    {"%4", "%4"},      {"%zz1", "%zz1"}, {"a+b", "a b"}, {"%2B", "+"},
             {"%C3%A9", "é"}, {"%FF", "\uFFFD"}, {"100%", "100%"}, {"%%41", "%A"}};
  for (const auto &c : cas) EXPECT_EQ(decoderComposantUrl(c.entree), c.attendu) << c.entree;
}
