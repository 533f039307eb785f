// Windows: the value is read wide, as the system holds it, then turned into UTF-8. Through
// GetEnvironmentVariableW rather than the C runtime's _wgetenv: with a narrow main, the
// runtime may build its wide copy from its ANSI one, which has already lost the letters
// the code page lacks. Not built on Linux.
#include <windows.h>

#include <string>

#include "korval/plateforme/environnement.hh"

namespace korval::plateforme {

std::optional<std::string> variableEnvironnement(const char *nom) {
  // Variable names are ASCII.
  std::wstring nomLarge;
  for (const char *c = nom; *c; ++c) nomLarge += static_cast<wchar_t>(static_cast<unsigned char>(*c));
  std::wstring valeur(64, L'\0');
  for (;;) {
    const DWORD n = GetEnvironmentVariableW(nomLarge.c_str(), valeur.data(), static_cast<DWORD>(valeur.size()));
    if (n == 0) return std::nullopt; // unset, or empty
    if (n < valeur.size()) {
      valeur.resize(n);
      break;
    }
    valeur.resize(n); // n counts the terminating null when the buffer was too small
  }
  const int taille =
      WideCharToMultiByte(CP_UTF8, 0, valeur.data(), static_cast<int>(valeur.size()), nullptr, 0, nullptr, nullptr);
  if (taille <= 0) return std::nullopt;
  std::string texte(static_cast<std::size_t>(taille), '\0');
  WideCharToMultiByte(CP_UTF8, 0, valeur.data(), static_cast<int>(valeur.size()), texte.data(), taille, nullptr,
                      nullptr);
  return texte;
}

} // namespace korval::plateforme
