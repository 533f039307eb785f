// The process environment and file names as UTF-8 text, on every platform. Windows keeps both
// in UTF-16; its narrow views (std::getenv, std::filesystem::path::string() and the path
// built from a std::string) go through the ANSI code page, so a user folder such as
// C:\Users\Zoé or C:\Users\Mbuyì came out mangled, or as bytes that are not UTF-8 at all
// and that the JSON answer to the page then refuses.
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace korval::plateforme {

// The variable's value as UTF-8; nullopt when it is unset or empty (an empty folder name
// would mean the working directory).
std::optional<std::string> variableEnvironnement(const char *nom);

// A path from UTF-8 text, and back. On POSIX both are the bytes unchanged.
inline std::filesystem::path cheminDepuisUtf8(std::string_view texte) {
  return std::filesystem::path(std::u8string(texte.begin(), texte.end()));
}
inline std::string texteDuChemin(const std::filesystem::path &chemin) {
  const std::u8string texte = chemin.u8string();
  return std::string(texte.begin(), texte.end());
}

} // namespace korval::plateforme
