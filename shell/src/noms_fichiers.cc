/*
 * Turns arbitrary UTF-8 text into a plain file name, and decodes base64 text into bytes. Both
 * accept any input: the first falls back to a default name, and the second fails only on an
 * invalid character.
 */
#include "korval/shell/noms_fichiers.hh"

#include <cstdint>

namespace korval::shell {
namespace {

bool autorise(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' || c == '_' ||
         c == '-' || c == '.';
}

// Length of the well-formed UTF-8 sequence starting at `i`, or 1 for a stray byte, so that
// one accented letter yields one "_" while broken input still advances.
std::size_t longueurCaractere(std::string_view s, std::size_t i) {
  const auto c = static_cast<unsigned char>(s[i]);
  std::size_t n = 1;
  // Lead bytes 0xC2–0xDF, 0xE0–0xEF and 0xF0–0xF4 announce 2, 3 and 4 bytes; "é" (0xC3 0xA9)
  // counts as 2.
  if (c >= 0xC2 && c <= 0xDF)
    n = 2;
  else if (c >= 0xE0 && c <= 0xEF)
    n = 3;
  else if (c >= 0xF0 && c <= 0xF4)
    n = 4;
  // A sequence cut short by the end of the text, or holding a byte outside 0x80–0xBF, counts as
  // one byte.
  if (i + n > s.size()) return 1;
  for (std::size_t k = 1; k < n; ++k) {
    const auto suite = static_cast<unsigned char>(s[i + k]);
    if (suite < 0x80 || suite > 0xBF) return 1;
  }
  return n;
}

int valeurBase64(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

} // namespace

std::string nettoyerNomFichier(std::string_view texte, std::string_view defaut) {
  std::string propre;
  propre.reserve(texte.size());
  for (std::size_t i = 0; i < texte.size();) {
    const auto c = static_cast<unsigned char>(texte[i]);
    if (c < 0x80 && autorise(c)) {
      propre.push_back(static_cast<char>(c));
      ++i;
    } else {
      propre.push_back('_');
      i += longueurCaractere(texte, i);
    }
  }
  // Only the space survives step 1 among white-space characters.
  const auto debut = propre.find_first_not_of(' ');
  // Spaces are trimmed first, then dots. A name that is empty afterwards, or that still holds
  // "..", gives defaut; for example, "rapport/../../x.pdf" has its slashes turned into "_" but
  // keeps "..", so it is replaced.
  propre = debut == std::string::npos ? std::string() : propre.substr(debut, propre.find_last_not_of(' ') - debut + 1);
  const auto premier = propre.find_first_not_of('.');
  propre =
      premier == std::string::npos ? std::string() : propre.substr(premier, propre.find_last_not_of('.') - premier + 1);
  if (propre.empty() || propre.find("..") != std::string::npos) return std::string(defaut);
  return propre;
}

std::optional<std::string> decoderBase64(std::string_view texte) {
  std::string octets;
  octets.reserve(texte.size() / 4 * 3 + 3);
  std::uint32_t accumulateur = 0;
  int bits = 0;
  for (char c : texte) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r') continue;
    // Padding ends the decoding: anything after the first '=' is ignored.
    if (c == '=') break;
    const int v = valeurBase64(c);
    if (v < 0) return std::nullopt;
    accumulateur = (accumulateur << 6) | static_cast<std::uint32_t>(v);
    bits += 6;
    // Each full byte is taken from the top of the pending bits, and leftover bits under 8 are
    // dropped, so "WFk=" (18 bits) gives 2 bytes. Empty input gives an empty string, not nullopt.
    if (bits >= 8) {
      bits -= 8;
      octets.push_back(static_cast<char>((accumulateur >> bits) & 0xFFu));
    }
  }
  return octets;
}

} // namespace korval::shell
