#include <gtest/gtest.h>

#include "texte.hh"

using namespace korval::lanhost;

TEST(Texte, Utf8InvalideRemplaceParSousPartieMaximale) {
  const struct {
    std::string entree, attendu;
  } cas[] = {
      {"abc", "abc"},
      {"\xC3\xA9t\xC3\xA9", "été"},
      {"a\xFF"
       "b",
       "a\uFFFD"
       "b"},
      {"\xE2\x82", "\uFFFD"},                 // truncated 3-byte sequence: one replacement
      {"\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"}, // surrogate: every byte
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
  };
  for (const auto &c : cas) EXPECT_EQ(utf8Remplace(c.entree), c.attendu) << c.entree;
}

// Names as collaborators type them on a phone must match what the principal stored, so the
// host lowers exactly as the browser does. Each expected value is what V8 (Chromium's engine)
// gives: node -e 'console.log(JSON.stringify("ƁELLO".toLowerCase()))'.
TEST(Texte, MinusculesCommeLeNavigateur) {
  const struct {
    const char *nom, *attendu;
  } cas[] = {
      {"Infirmier.B", "infirmier.b"},
      // Fula, Hausa, Wolof, Bambara, Ewe, Kabiye, Duala and Pan-Nigerian letters.
      {"ƁELLO", "ɓello"},
      {"ƊAN", "ɗan"},
      {"ƘAURA", "ƙaura"},
      {"ƳAR'ADUA", "ƴar'adua"},
      {"ŊOM", "ŋom"},
      {"ƐSI", "ɛsi"},
      {"ƆKƆ", "ɔkɔ"},
      {"ƝAMA", "ɲama"},
      {"ƉOƉO", "ɖoɖo"},
      {"ƑE", "ƒe"},
      {"ƔE", "ɣe"},
      {"ƲE", "ʋe"},
      {"ƖNA", "ɩna"},
      {"ƎKƎ", "ǝkǝ"},
      {"ƏDU", "ədu"},
      {"ƷE", "ʒe"},
      {"ɄNU", "ʉnu"},
      // Yoruba and Igbo dots below, with combining tone marks left as they are.
      {"ẸLẸ\u0301MỌ\u0300", "ẹlẹ\u0301mọ\u0300"},
      {"ṢADE", "ṣade"},
      {"ỊFỤ", "ịfụ"},
      // Adlam, the Fula script (four-byte UTF-8).
      {"𞤀𞤣𞤤𞤢𞤥", "𞤢𞤣𞤤𞤢𞤥"},
      // French and other accented Latin, precomposed or not.
      {"ÑDEYE", "ñdeye"},
      {"ÉLODIE Ÿ ÀŒ", "élodie ÿ àœ"},
      {"ÇA", "ça"},
      {"ÆSOP", "æsop"},
      {"ÀÂÄÈÊËÎÏÔÖÙÛÜŸ", "àâäèêëîïôöùûüÿ"},
      {"E\u0301MILE", "e\u0301mile"},
      // Greek capital sigma becomes final sigma at the end of a word only.
      {"ΟΔΥΣΣΕΥΣ", "οδυσσευς"},
      {"ΟΔΟΣ ΚΑΙ", "οδος και"},
      {"ΑΣ.", "ας."},
      {"ΑΣΑ", "ασα"},
      {"Σ", "σ"},
      // No language rules: dotted İ keeps its dot as a combining mark, dotless ı stays.
      {"İSTANBUL", "i\u0307stanbul"},
      {"ıI", "ıi"},
      {"ẞ", "ß"},
      {"ǅ", "ǆ"},
      {"ǄŽ", "ǆž"},
      {"ΑΒΓ ДЖЁ", "αβγ джё"},
      {"ԱՐԱ", "արա"},
      {"ＡＢ", "ａｂ"},
      {"ⒶⓏ", "ⓐⓩ"},
      {"Ⅻ", "ⅻ"},
      {"𐐀", "𐐨"},
      {"", ""},
  };
  for (const auto &c : cas) EXPECT_EQ(minusculesUnicode(c.nom), c.attendu) << c.nom;
  EXPECT_EQ(minusculesUnicode("A\xFF\xC3"), "a\uFFFD\uFFFD");
}

TEST(Texte, Coupure) {
  EXPECT_EQ(premiersCaracteres("ééé", 2), "éé");
  EXPECT_EQ(premiersCaracteres("ab", 80), "ab");
  EXPECT_EQ(rogner(" \t x y \r\n"), "x y");
}

TEST(Texte, ComparaisonExacteDeLongueurEtOctets) {
  EXPECT_TRUE(egauxTempsConstant("abc", "abc"));
  EXPECT_FALSE(egauxTempsConstant("abc", "abC"));
  EXPECT_FALSE(egauxTempsConstant("abc", "abcd"));
  EXPECT_TRUE(egauxTempsConstant("", ""));
}

TEST(Texte, EntierNonNegatif) {
  EXPECT_EQ(entierNonNegatif(Json(3)), 3u);
  EXPECT_EQ(entierNonNegatif(Json::parse("18446744073709551615")), UINT64_MAX);
  EXPECT_EQ(entierNonNegatif(Json(4.0)), 4u);
  EXPECT_EQ(entierNonNegatif(Json(-1)), std::nullopt);
  EXPECT_EQ(entierNonNegatif(Json(2.5)), std::nullopt);
  EXPECT_EQ(entierNonNegatif(Json("3")), std::nullopt);
  EXPECT_EQ(entierNonNegatif(Json(true)), std::nullopt);
  EXPECT_FALSE(estVrai(Json{{"f", "true"}}, "f"));
  EXPECT_TRUE(estVrai(Json{{"f", true}}, "f"));
  EXPECT_EQ(lireTexte(Json{{"n", 5}}, "n"), "");
}

TEST(Texte, SerialisationCompacteEnOrdreDesOctets) {
  const Json j = Json::parse(R"({"z":1,"é":2,"B":{"b":[1,{"y":0,"a":0}],"a":null},"a":"x"})");
  EXPECT_EQ(serialiser(j), R"({"B":{"a":null,"b":[1,{"a":0,"y":0}]},"a":"x","z":1,"é":2})");
}

TEST(Texte, CorpsTropImbriqueOuInvalideRefuse) {
  EXPECT_FALSE(analyserCorps(""));
  EXPECT_FALSE(analyserCorps("{"));
  EXPECT_FALSE(analyserCorps("{\"a\":\"\xFF\"}"));
  EXPECT_FALSE(analyserCorps(std::string(100'000, '[') + std::string(100'000, ']')));
  EXPECT_TRUE(analyserCorps(std::string(200, '[') + std::string(200, ']')));
  EXPECT_TRUE(analyserCorps(R"({"t":"[[[[ \" {{{"})"));
}

TEST(Texte, Horodatage) {
  const struct {
    std::int64_t ms;
    const char *attendu;
  } cas[] = {
      {0, "1970-01-01T00:00:00.000Z"},
      {1'773'039'901'042, "2026-03-09T07:05:01.042Z"},
      {951'782'400'000, "2000-02-29T00:00:00.000Z"},
      {253'402'300'799'999, "9999-12-31T23:59:59.999Z"},
      {253'402'300'800'000, "10000-01-01T00:00:00.000Z"},
  };
  for (const auto &c : cas) EXPECT_EQ(horodatageIso(c.ms), c.attendu);
}
