// Unicode's full lower-case mapping without language rules, from a table generated at build
// time out of Unicode's data files (outils/generer_table_casse.cc): the same on every system,
// and what ICU's root locale and the browser's toLowerCase give, final sigma included.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace korval::lanhost {

// `valide` must be valid UTF-8 (utf8Remplace's output).
std::string minusculesDepuisTable(std::string_view valide);

namespace casse {

struct Minuscule {
  char32_t point;
  char32_t bas[3]; // the mapping, 0 after its last code point
};
struct Plage {
  char32_t debut, fin; // inclusive
};

// Generated; each table in ascending order.
extern const Minuscule MINUSCULES[];
extern const std::size_t NB_MINUSCULES;
extern const Plage CASSE[]; // Cased
extern const std::size_t NB_CASSE;
extern const Plage IGNORABLES[]; // Case_Ignorable
extern const std::size_t NB_IGNORABLES;

} // namespace casse
} // namespace korval::lanhost
