// Parsing of the large JSON texts a publication brings (the snapshot, the command carrying
// it): where the build has simdjson, it reads the text and the same tree nlohmann's parser
// would give is built from what it read; whatever simdjson turns down goes to nlohmann, whose
// answer (tree or error) stands. Without simdjson (the Windows build), nlohmann alone.
#pragma once
#include <nlohmann/json.hpp>
#include <string_view>

namespace korval::lanhost {

// As nlohmann::json::parse(texte): the tree, or nlohmann's parse_error.
nlohmann::json analyserJson(std::string_view texte);
// As nlohmann::json::parse(texte, nullptr, false): a discarded value for a text that is not JSON.
nlohmann::json analyserJsonSansErreur(std::string_view texte);

} // namespace korval::lanhost
