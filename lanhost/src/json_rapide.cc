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
// signed, anything else a double ("-0" reads as an unsigned 0 here, a signed one there: the
// same value, written the same). Members repeated in an object: the last one stays, as there.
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

std::optional<Json> parSimdjson(std::string_view texte) {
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
