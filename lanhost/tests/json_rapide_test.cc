// The fast parse must give exactly what nlohmann gives: the same tree (number types included),
// the same refusals, whichever of the two read the text.
#include "korval/lanhost/json_rapide.hh"

#include <gtest/gtest.h>
#include <string>

namespace korval::lanhost {
namespace {

using Json = nlohmann::json;

// Same values and same types all the way down ("==" alone takes 1u and 1 for equal).
void attendreIdentiques(const Json &a, const Json &b) {
  ASSERT_EQ(a.type(), b.type()) << a.dump() << " / " << b.dump();
  if (a.is_array()) {
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) attendreIdentiques(a[i], b[i]);
  } else if (a.is_object()) {
    ASSERT_EQ(a.size(), b.size());
    for (auto it = a.begin(); it != a.end(); ++it) {
      ASSERT_TRUE(b.contains(it.key())) << it.key();
      attendreIdentiques(it.value(), b[it.key()]);
    }
  } else {
    ASSERT_EQ(a, b);
  }
  EXPECT_EQ(a.dump(), b.dump());
}

class JsonRapide : public ::testing::TestWithParam<std::string> {};

TEST_P(JsonRapide, DonneCeQueDonneNlohmann) {
  const std::string &texte = GetParam();
  const Json attendu = Json::parse(texte, nullptr, false);
  const Json obtenu = analyserJsonSansErreur(texte);
  ASSERT_EQ(obtenu.is_discarded(), attendu.is_discarded()) << texte;
  if (attendu.is_discarded()) {
    std::string messageAttendu, messageObtenu;
    try {
      [[maybe_unused]] const Json j = Json::parse(texte);
    } catch (const Json::parse_error &e) {
      messageAttendu = e.what();
    }
    try {
      [[maybe_unused]] const Json j = analyserJson(texte);
    } catch (const Json::parse_error &e) {
      messageObtenu = e.what();
    }
    EXPECT_FALSE(messageObtenu.empty());
    EXPECT_EQ(messageObtenu, messageAttendu);
  } else {
    attendreIdentiques(obtenu, attendu);
    attendreIdentiques(analyserJson(texte), attendu);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Textes, JsonRapide,
    ::testing::Values(
        // Accepted, by both readers.
        R"({"tables":{"patients":[{"id":"p1","nom":"Fièvre — été","montant":12500,"solde":-300,"taux":0.175,"actif":true,"note":null}]},"tombstones":[]})",
        R"([0, -0, 1.0, -0.0, {"-0":-0}, "-0", "Patient 0-0", [ -0 ], 1e3, 1E-2, 9223372036854775807, 9223372036854775808, 18446744073709551615, -9223372036854775808])",
        // Beyond 64 bits: nlohmann makes a double of it, simdjson refuses and hands it over.
        "[18446744073709551616, -9223372036854775809]", R"(["\u00e9\u0000\n\"\\\/", "\ud83d\ude00", "😀"])",
        R"({"b":1,"a":2,"b":3})", " \t\r\n{}\n", "\"seul\"", "\xEF\xBB\xBF{\"bom\":true}",
        std::string(300, '[') + std::string(300, ']'), std::string(3000, '[') + std::string(3000, ']'),
        // Refused by both, with nlohmann's message.
        "", "{", "[1,]", "{\"a\":1} x", "\"\\ud800\"", "\"\\udc00\"", std::string("\"a\x01z\""), "\"\xC0\x80\"",
        "\"\xFF\"", "[01]", "{'a':1}", "nul"));

} // namespace
} // namespace korval::lanhost
