/*
 * Table-driven checks for two helpers. nettoyerNomFichier turns a requested name into one without
 * separators, or falls back to the given default. decoderBase64 returns the decoded bytes, or
 * nullopt when it meets a character outside the standard alphabet. Each parameter struct pairs an
 * input with its expected result, and the last test builds its own encoding to compare wrapped and
 * unwrapped text.
 */
#include "korval/shell/noms_fichiers.hh"

#include <gtest/gtest.h>

using korval::shell::decoderBase64;
using korval::shell::nettoyerNomFichier;

struct CasNom {
  const char *entree;
  const char *attendu;
};

class NettoyerNomFichier : public ::testing::TestWithParam<CasNom> {};

TEST_P(NettoyerNomFichier, AvecDefautDocument) {
  EXPECT_EQ(nettoyerNomFichier(GetParam().entree, "document-korval.pdf"), GetParam().attendu);
}

// The cases show that each disallowed character becomes one '_': one per multi-byte letter (é, €,
// 😀) and one per stray or truncated byte. Outer spaces and then outer dots are trimmed once each,
// so '  . rapport.pdf .  ' keeps the inner space. Any result that still holds '..' or is empty
// becomes the default. For example, rapport/../../x.pdf turns into rapport_.._.._x.pdf and falls
// back.
INSTANTIATE_TEST_SUITE_P(
    Table, NettoyerNomFichier,
    ::testing::Values(CasNom{"rapport/../../x.pdf", "document-korval.pdf"}, // ".." survives cleaning
                      CasNom{"Fiche été.pdf", "Fiche _t_.pdf"},             // one "_" per accented letter
                      CasNom{"a/b.pdf", "a_b.pdf"}, CasNom{"a\\b.pdf", "a_b.pdf"}, CasNom{".pdf", "pdf"},
                      CasNom{"...", "document-korval.pdf"}, CasNom{"", "document-korval.pdf"},
                      CasNom{"   ", "document-korval.pdf"}, CasNom{"  . rapport.pdf .  ", " rapport.pdf "},
                      CasNom{"a..b", "document-korval.pdf"}, CasNom{"x\ty\nz.csv", "x_y_z.csv"}, CasNom{"€", "_"},
                      CasNom{"😀.pdf", "_.pdf"},           // 3- and 4-byte sequences
                      CasNom{"a\xff\xfe.pdf", "a__.pdf"}, // stray bytes, one each
                      CasNom{"\xc3", "_"},                // truncated sequence
                      CasNom{"Fiche_Patient-2026 03.pdf", "Fiche_Patient-2026 03.pdf"},
                      CasNom{"a&b;c|d\"e'f.pdf", "a_b_c_d_e_f.pdf"}));

// With a folder default, '..' alone also falls back. '///' has no dot pair, so it becomes three
// underscores.
TEST(NettoyerNomFichier, DefautDeDossier) {
  EXPECT_EQ(nettoyerNomFichier("KORVAL Santelia Pro", "KORVAL"), "KORVAL Santelia Pro");
  EXPECT_EQ(nettoyerNomFichier("///", "KORVAL"), "___");
  EXPECT_EQ(nettoyerNomFichier("..", "KORVAL"), "KORVAL");
}

struct CasBase64 {
  const char *entree;
  std::optional<std::string> attendu;
};

class DecoderBase64 : public ::testing::TestWithParam<CasBase64> {};

TEST_P(DecoderBase64, Table) { EXPECT_EQ(decoderBase64(GetParam().entree), GetParam().attendu); }

// Whitespace is skipped and padding is optional. Decoding stops at the first '=', so anything
// after it, even '*', is dropped. The URL-safe '-' and '_' and non-ASCII bytes are rejected. A
// lone leftover 'Q' gives nothing, because six bits cannot make a byte.
INSTANTIATE_TEST_SUITE_P(Table, DecoderBase64,
                         ::testing::Values(CasBase64{"QUJD", "ABC"}, CasBase64{"QUJD===", "ABC"},
                                           CasBase64{"QUI=", "AB"}, CasBase64{"QUI", "AB"}, CasBase64{"QQ", "A"},
                                           CasBase64{"Q", ""}, CasBase64{"", ""}, CasBase64{"QU*D", std::nullopt},
                                           CasBase64{"QUJD-_", std::nullopt}, CasBase64{" Q\tU\r\nJ\fD ", "ABC"},
                                           CasBase64{"QQ==QUJD", "A"}, // stops at the first "="
                                           CasBase64{"QQ==*", "A"}, CasBase64{"+/+/", "\xfb\xff\xbf"},
                                           CasBase64{"\xc3\xa9", std::nullopt}));

// Encodes 300 bytes by hand with the standard alphabet. 300 is a multiple of 3, so the result is
// 400 characters with no '='. Split at 76 characters, that makes five full CRLF lines plus a
// 20-character tail, and both forms must decode to the same bytes.
TEST(DecoderBase64, LignesDe76CaracteresCommeSansCoupure) {
  std::string octets;
  // i * 7 wraps when narrowed to char, which spreads the values over low and high bytes.
  for (int i = 0; i < 300; ++i) octets.push_back(static_cast<char>(i * 7));
  static const char *alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string encode;
  for (std::size_t i = 0; i < octets.size(); i += 3) {
    const auto octet = [&](std::size_t k) { return static_cast<unsigned>(static_cast<unsigned char>(octets[k])); };
    unsigned v = octet(i) << 16;
    if (i + 1 < octets.size()) v |= octet(i + 1) << 8;
    if (i + 2 < octets.size()) v |= octet(i + 2);
    encode += alphabet[(v >> 18) & 63];
    encode += alphabet[(v >> 12) & 63];
    // The last two characters become '=' when the group lacks a second or third byte.
    encode += i + 1 < octets.size() ? alphabet[(v >> 6) & 63] : '=';
    encode += i + 2 < octets.size() ? alphabet[v & 63] : '=';
  }
  std::string coupe;
  for (std::size_t i = 0; i < encode.size(); i += 76) coupe += encode.substr(i, 76) + "\r\n";
  EXPECT_EQ(decoderBase64(encode), octets);
  EXPECT_EQ(decoderBase64(coupe), octets);
}
