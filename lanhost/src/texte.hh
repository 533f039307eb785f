// Text and JSON reading rules shared by the host's layers: UTF-8 repair, trimming, lower
// case, constant-time comparison, the "read as text / true / non-negative integer" rules
// of the API, the compact sorted serialisation and the UTC time stamp.
#pragma once
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace korval::lanhost {

using Json = nlohmann::json;

// Invalid UTF-8 sequences become U+FFFD (one per maximal invalid subpart).
std::string utf8Remplace(std::string_view octets);
std::string_view rogner(std::string_view s); // ASCII white space at both ends
std::string majusculesAscii(std::string_view s);
std::string minusculesAscii(std::string_view s);
// Unicode's full lower-case mapping without language rules (ICU's root locale), which is
// what the browser's toLowerCase gives, final sigma included; the same on every system
// (casse.hh). Invalid UTF-8 is replaced first, as by utf8Remplace.
std::string minusculesUnicode(std::string_view s);
// The first n code points of valid UTF-8.
std::string premiersCaracteres(std::string_view s, std::size_t n);

// Same length, then every byte examined; no early exit.
bool egauxTempsConstant(std::string_view a, std::string_view b);

std::string lireTexte(const Json &objet, const char *membre); // "" when absent or not a string
bool estVrai(const Json &objet, const char *membre);          // only the JSON value true
std::optional<std::uint64_t> entierNonNegatif(const Json &valeur);
std::optional<std::uint64_t> membreEntierNonNegatif(const Json &objet, const char *membre);

// Compact, members in ascending byte order, invalid UTF-8 replaced instead of throwing.
std::string serialiser(const Json &valeur);
// Parses a request body; empty, invalid or too deeply nested input gives nullopt.
std::optional<Json> analyserCorps(std::string_view texte);
constexpr std::size_t PROFONDEUR_MAX_JSON = 256;

// "AAAA-MM-JJThh:mm:ss.mmmZ" in UTC from milliseconds since the Unix epoch.
std::string horodatageIso(std::int64_t ms);

} // namespace korval::lanhost
