// Text and JSON reading rules of the host (see texte.hh).
#include "texte.hh"

#include "casse.hh"
#include "korval/lanhost/json_rapide.hh"

#include <cmath>
#include <cstdio>

namespace korval::lanhost {

namespace {

constexpr std::string_view REMPLACEMENT = "\xEF\xBF\xBD";

// Length of the valid sequence starting at i, or 0 with `invalide` = length of the maximal
// invalid subpart to replace (Unicode's "substitution of maximal subparts").
std::size_t longueurSequence(std::string_view s, std::size_t i, std::size_t &invalide) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  invalide = 1;
  if (b0 < 0x80) return 1;
  std::size_t n = 0;
  unsigned char bas = 0x80, haut = 0xBF;
  if (b0 >= 0xC2 && b0 <= 0xDF)
    n = 2;
  else if (b0 == 0xE0)
    n = 3, bas = 0xA0;
  else if (b0 >= 0xE1 && b0 <= 0xEC)
    n = 3;
  else if (b0 == 0xED)
    n = 3, haut = 0x9F;
  else if (b0 >= 0xEE && b0 <= 0xEF)
    n = 3;
  else if (b0 == 0xF0)
    n = 4, bas = 0x90;
  else if (b0 >= 0xF1 && b0 <= 0xF3)
    n = 4;
  else if (b0 == 0xF4)
    n = 4, haut = 0x8F;
  else
    return 0;
  for (std::size_t k = 1; k < n; ++k) {
    if (i + k >= s.size()) {
      invalide = k;
      return 0;
    }
    const auto b = static_cast<unsigned char>(s[i + k]);
    const unsigned char lo = k == 1 ? bas : 0x80, hi = k == 1 ? haut : 0xBF;
    if (b < lo || b > hi) {
      invalide = k;
      return 0;
    }
  }
  return n;
}

bool estBlanc(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

} // namespace

std::string utf8Remplace(std::string_view s) {
  std::string sortie;
  sortie.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    std::size_t invalide = 0;
    const std::size_t n = longueurSequence(s, i, invalide);
    if (n == 0) {
      sortie += REMPLACEMENT;
      i += invalide;
    } else {
      sortie.append(s.substr(i, n));
      i += n;
    }
  }
  return sortie;
}

std::string_view rogner(std::string_view s) {
  while (!s.empty() && estBlanc(s.front())) s.remove_prefix(1);
  while (!s.empty() && estBlanc(s.back())) s.remove_suffix(1);
  return s;
}

std::string majusculesAscii(std::string_view s) {
  std::string r(s);
  for (auto &c : r)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return r;
}

std::string minusculesAscii(std::string_view s) {
  std::string r(s);
  for (auto &c : r)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return r;
}

std::string minusculesUnicode(std::string_view s) { return minusculesDepuisTable(utf8Remplace(s)); }

std::string premiersCaracteres(std::string_view s, std::size_t n) {
  std::size_t i = 0, compte = 0;
  while (i < s.size() && compte < n) {
    std::size_t invalide = 0;
    const std::size_t l = longueurSequence(s, i, invalide);
    i += l == 0 ? invalide : l;
    ++compte;
  }
  return std::string(s.substr(0, i));
}

bool egauxTempsConstant(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  unsigned char difference = 0;
  for (std::size_t i = 0; i < a.size(); ++i)
    difference =
        static_cast<unsigned char>(difference | (static_cast<unsigned char>(a[i]) ^ static_cast<unsigned char>(b[i])));
  return difference == 0;
}

std::string lireTexte(const Json &objet, const char *membre) {
  if (!objet.is_object()) return {};
  const auto it = objet.find(membre);
  if (it == objet.end() || !it->is_string()) return {};
  return it->get<std::string>();
}

bool estVrai(const Json &objet, const char *membre) {
  if (!objet.is_object()) return false;
  const auto it = objet.find(membre);
  return it != objet.end() && it->is_boolean() && it->get<bool>();
}

std::optional<std::uint64_t> entierNonNegatif(const Json &v) {
  if (v.is_number_unsigned()) return v.get<std::uint64_t>();
  if (v.is_number_integer()) {
    const auto n = v.get<std::int64_t>();
    if (n >= 0) return static_cast<std::uint64_t>(n);
    return std::nullopt;
  }
  if (v.is_number_float()) {
    const double d = v.get<double>();
    if (std::isfinite(d) && d >= 0 && d < 18446744073709551616.0 && std::floor(d) == d)
      return static_cast<std::uint64_t>(d);
  }
  return std::nullopt;
}

std::optional<std::uint64_t> membreEntierNonNegatif(const Json &objet, const char *membre) {
  if (!objet.is_object()) return std::nullopt;
  const auto it = objet.find(membre);
  if (it == objet.end()) return std::nullopt;
  return entierNonNegatif(*it);
}

std::string serialiser(const Json &valeur) { return valeur.dump(-1, ' ', false, Json::error_handler_t::replace); }

std::optional<Json> analyserCorps(std::string_view texte) {
  // Serialising and copying trees are recursive: a hostile body nested a million levels
  // deep would overflow the stack of whichever thread later writes it out.
  std::size_t profondeur = 0;
  bool dansChaine = false, echappe = false;
  for (const char c : texte) {
    if (dansChaine) {
      if (echappe)
        echappe = false;
      else if (c == '\\')
        echappe = true;
      else if (c == '"')
        dansChaine = false;
    } else if (c == '"') {
      dansChaine = true;
    } else if (c == '[' || c == '{') {
      if (++profondeur > PROFONDEUR_MAX_JSON) return std::nullopt;
    } else if ((c == ']' || c == '}') && profondeur > 0) {
      --profondeur;
    }
  }
  Json j = analyserJsonSansErreur(texte);
  if (j.is_discarded()) return std::nullopt;
  return j;
}

std::string horodatageIso(std::int64_t ms) {
  std::int64_t jours = ms / 86'400'000;
  std::int64_t reste = ms % 86'400'000;
  if (reste < 0) reste += 86'400'000, --jours;
  // Civil date from days since 1970-01-01 (H. Hinnant's algorithm).
  const std::int64_t z = jours + 719'468;
  const std::int64_t ere = (z >= 0 ? z : z - 146'096) / 146'097;
  const std::int64_t doe = z - ere * 146'097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36'524 - doe / 146'096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  const std::int64_t jour = doy - (153 * mp + 2) / 5 + 1;
  const std::int64_t mois = mp < 10 ? mp + 3 : mp - 9;
  const std::int64_t annee = yoe + ere * 400 + (mois <= 2 ? 1 : 0);
  char tampon[64];
  std::snprintf(tampon, sizeof tampon, "%04lld-%02lld-%02lldT%02lld:%02lld:%02lld.%03lldZ",
                static_cast<long long>(annee), static_cast<long long>(mois), static_cast<long long>(jour),
                static_cast<long long>(reste / 3'600'000), static_cast<long long>(reste / 60'000 % 60),
                static_cast<long long>(reste / 1000 % 60), static_cast<long long>(reste % 1000));
  return tampon;
}

} // namespace korval::lanhost
