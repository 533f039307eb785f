// Lowering over the generated table (see casse.hh). The one context rule of the root locale
// is Final_Sigma: Σ becomes ς when a cased letter comes before it and none after it, both
// looked for across case-ignorable characters (apostrophes, combining marks). A character
// both cased and case-ignorable is skipped, as ICU does.
#include "casse.hh"

#include <algorithm>
#include <vector>

namespace korval::lanhost {

namespace {

using casse::Plage;

bool dans(const Plage *plages, std::size_t n, char32_t c) {
  const Plage *fin = plages + n;
  const Plage *p = std::upper_bound(plages, fin, c, [](char32_t v, const Plage &q) { return v < q.debut; });
  return p != plages && c <= (p - 1)->fin;
}

bool ignorable(char32_t c) { return dans(casse::IGNORABLES, casse::NB_IGNORABLES, c); }
bool casse_(char32_t c) { return dans(casse::CASSE, casse::NB_CASSE, c); }

// A cased letter before (pas = -1) or after (pas = 1) position i, across case-ignorables.
bool lettreCasseeVers(const std::vector<char32_t> &texte, std::size_t i, int pas) {
  for (auto j = static_cast<std::ptrdiff_t>(i) + pas; j >= 0 && j < static_cast<std::ptrdiff_t>(texte.size());
       j += pas) {
    const char32_t c = texte[static_cast<std::size_t>(j)];
    if (ignorable(c)) continue;
    return casse_(c);
  }
  return false;
}

std::vector<char32_t> decoder(std::string_view s) {
  std::vector<char32_t> r;
  r.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    const std::size_t n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    char32_t c = n == 1 ? b : n == 2 ? (b & 0x1Fu) : n == 3 ? (b & 0x0Fu) : (b & 0x07u);
    for (std::size_t k = 1; k < n && i + k < s.size(); ++k)
      c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3Fu);
    r.push_back(c);
    i += n;
  }
  return r;
}

void encoder(char32_t c, std::string &sortie) {
  if (c < 0x80) {
    sortie += static_cast<char>(c);
  } else if (c < 0x800) {
    sortie += static_cast<char>(0xC0 | (c >> 6));
    sortie += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    sortie += static_cast<char>(0xE0 | (c >> 12));
    sortie += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    sortie += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    sortie += static_cast<char>(0xF0 | (c >> 18));
    sortie += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    sortie += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    sortie += static_cast<char>(0x80 | (c & 0x3F));
  }
}

} // namespace

std::string minusculesDepuisTable(std::string_view valide) {
  const std::vector<char32_t> texte = decoder(valide);
  std::string sortie;
  sortie.reserve(valide.size());
  const casse::Minuscule *debut = casse::MINUSCULES, *fin = casse::MINUSCULES + casse::NB_MINUSCULES;
  for (std::size_t i = 0; i < texte.size(); ++i) {
    const char32_t c = texte[i];
    if (c == U'\u03A3') {
      const bool finale = lettreCasseeVers(texte, i, -1) && !lettreCasseeVers(texte, i, 1);
      encoder(finale ? U'\u03C2' : U'\u03C3', sortie);
      continue;
    }
    const auto *m = std::lower_bound(debut, fin, c, [](const casse::Minuscule &e, char32_t v) { return e.point < v; });
    if (m == fin || m->point != c) {
      encoder(c, sortie);
      continue;
    }
    for (const char32_t b : m->bas)
      if (b != 0) encoder(b, sortie);
  }
  return sortie;
}

} // namespace korval::lanhost
