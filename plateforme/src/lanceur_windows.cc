// Windows: `cmd /C start "" "{cible}"` started with CreateProcessW and CREATE_NO_WINDOW, as
// the product has always opened files and links. cmd re-parses its command line, so the
// target is only passed when nothing in it can leave the quoted argument: no double quote,
// no control character, and no %NAME% naming a defined variable (cmd expands those even
// inside quotes; percent-encoded links like %20 are left alone because no such variable
// exists). Not built on Linux; kept with the other platform code for the Windows build.
#include "korval/plateforme/lanceur.hh"

#include <windows.h>

#include <string>

namespace korval::plateforme {
namespace {

std::wstring enUtf16(const std::string &texte) {
  if (texte.empty()) return {};
  const int n =
      MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, texte.data(), static_cast<int>(texte.size()), nullptr, 0);
  if (n <= 0) return {};
  std::wstring large(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, texte.data(), static_cast<int>(texte.size()), large.data(), n);
  return large;
}

std::string texteErreur(DWORD code) {
  char *tampon = nullptr;
  const DWORD n =
      FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, code, 0, reinterpret_cast<char *>(&tampon), 0, nullptr);
  std::string texte = n ? std::string(tampon, n) : "erreur " + std::to_string(code);
  if (tampon) LocalFree(tampon);
  while (!texte.empty() && (texte.back() == '\r' || texte.back() == '\n' || texte.back() == ' ')) texte.pop_back();
  return texte;
}

bool variableDefinie(const std::wstring &nom) {
  if (nom.empty()) return false;
  wchar_t tampon[2];
  SetLastError(ERROR_SUCCESS);
  return GetEnvironmentVariableW(nom.c_str(), tampon, 2) > 0 || GetLastError() != ERROR_ENVVAR_NOT_FOUND;
}

bool sansDangerPourCmd(const std::wstring &cible) {
  if (cible.empty()) return false;
  for (wchar_t c : cible)
    if (c == L'"' || c < 0x20) return false;
  // Every span between two "%" is a name cmd would try; any of them could be the pair used.
  for (std::size_t i = 0; i < cible.size(); ++i) {
    if (cible[i] != L'%') continue;
    for (std::size_t j = cible.find(L'%', i + 1); j != std::wstring::npos; j = cible.find(L'%', j + 1))
      if (variableDefinie(cible.substr(i + 1, j - i - 1))) return false;
  }
  return true;
}

class LanceurCmd final : public Lanceur {
public:
  std::optional<std::string> ouvrir(const std::string &cible) override {
    const std::wstring large = enUtf16(cible);
    if (!sansDangerPourCmd(large)) return std::string("cible refusée");
    wchar_t systeme[MAX_PATH];
    const UINT n = GetSystemDirectoryW(systeme, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return texteErreur(GetLastError());
    const std::wstring cmd = std::wstring(systeme) + L"\\cmd.exe";
    std::wstring ligne = L"cmd /C start \"\" \"" + large + L"\"";
    STARTUPINFOW demarrage{};
    demarrage.cb = sizeof demarrage;
    PROCESS_INFORMATION processus{};
    if (!CreateProcessW(cmd.c_str(), ligne.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                        &demarrage, &processus))
      return texteErreur(GetLastError());
    CloseHandle(processus.hThread);
    CloseHandle(processus.hProcess);
    return std::nullopt;
  }
};

} // namespace

std::unique_ptr<Lanceur> lanceurSysteme() { return std::make_unique<LanceurCmd>(); }

} // namespace korval::plateforme
