// The fast path of json_rapide.hh. nlohmann reads a character at a time and took ~41 ms for a
// 2.45 MB snapshot; simdjson reads it in a few, and building the tree is then what remains.
#include "korval/lanhost/json_rapide.hh"

#include <optional>

#if KORVAL_SIMDJSON
#include <simdjson.h>
#endif

namespace korval::lanhost {

using Json = nlohmann::json;

namespace {

#if KORVAL_SIMDJSON
// nlohmann's own choice of number types: a non-negative integer is unsigned, a negative one
// signed, anything else a double. Members repeated in an object: the last one stays, as there.
bool construire(simdjson::dom::element e, Json &sortie) {
  using simdjson::dom::element_type;
  // Each value is read into a local first, so that nothing refers to a temporary result. The
  // type was checked by the switch: a failed get() cannot happen, and would fall to nlohmann.
  switch (e.type()) {
  case element_type::ARRAY: {
    simdjson::dom::array elements;
    if (e.get(elements) != simdjson::SUCCESS) return false;
    sortie = Json::array();
    auto &tableau = sortie.get_ref<Json::array_t &>();
    tableau.reserve(elements.size());
    for (const simdjson::dom::element x : elements)
      if (!construire(x, tableau.emplace_back())) return false;
    break;
  }
  case element_type::OBJECT: {
    simdjson::dom::object membres;
    if (e.get(membres) != simdjson::SUCCESS) return false;
    sortie = Json::object();
    auto &objet = sortie.get_ref<Json::object_t &>();
    for (const simdjson::dom::key_value_pair m : membres) {
      Json &membre = objet[std::string(m.key)];
      membre = Json();
      if (!construire(m.value, membre)) return false;
    }
    break;
  }
  case element_type::INT64: {
    std::int64_t v = 0;
    if (e.get(v) != simdjson::SUCCESS) return false;
    sortie = v < 0 ? Json(v) : Json(static_cast<std::uint64_t>(v));
    break;
  }
  case element_type::UINT64: {
    std::uint64_t v = 0;
    if (e.get(v) != simdjson::SUCCESS) return false;
    sortie = v;
    break;
  }
  case element_type::DOUBLE: {
    double v = 0;
    if (e.get(v) != simdjson::SUCCESS) return false;
    sortie = v;
    break;
  }
  case element_type::STRING: {
    std::string_view v;
    if (e.get(v) != simdjson::SUCCESS) return false;
    sortie = std::string(v);
    break;
  }
  case element_type::BOOL: {
    bool v = false;
    if (e.get(v) != simdjson::SUCCESS) return false;
    sortie = v;
    break;
  }
  case element_type::NULL_VALUE: sortie = nullptr; break;
  }
  return true;
}

// simdjson reads "-0" as the integer 0 and cannot say it was negative; nlohmann keeps it
// signed. Rare enough to leave such a text to nlohmann. A number starts after "[", ",", ":"
// or a blank, and "-0" before a digit, a point or an exponent is another number: anything
// else ("Patient 0-0", a date) is text, and keeps the fast path.
bool contientMoinsZero(std::string_view texte) {
  for (auto i = texte.find("-0"); i != std::string_view::npos; i = texte.find("-0", i + 2)) {
    const char avant = i > 0 ? texte[i - 1] : ' ';
    if (avant != '[' && avant != ',' && avant != ':' && avant != ' ' && avant != '\t' && avant != '\n' && avant != '\r')
      continue;
    const char suivant = i + 2 < texte.size() ? texte[i + 2] : ' ';
    if ((suivant < '0' || suivant > '9') && suivant != '.' && suivant != 'e' && suivant != 'E') return true;
  }
  return false;
}

std::optional<Json> parSimdjson(std::string_view texte) {
  if (contientMoinsZero(texte)) return std::nullopt;
  // A parser per call: its buffers are sized for the text and go with it.
  simdjson::dom::parser parseur;
  simdjson::dom::element racine;
  // Copied into a padded buffer when needed (simdjson reads a little past the end).
  if (parseur.parse(texte.data(), texte.size(), true).get(racine) != simdjson::SUCCESS) return std::nullopt;
  Json arbre;
  if (!construire(racine, arbre)) return std::nullopt;
  return arbre;
}
#else
std::optional<Json> parSimdjson(std::string_view) { return std::nullopt; }
#endif

} // namespace

Json analyserJson(std::string_view texte) {
  if (auto arbre = parSimdjson(texte)) return std::move(*arbre);
  return Json::parse(texte);
}

Json analyserJsonSansErreur(std::string_view texte) {
  if (auto arbre = parSimdjson(texte)) return std::move(*arbre);
  return Json::parse(texte, nullptr, false);
}

} // namespace korval::lanhost
