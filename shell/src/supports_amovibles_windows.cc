// Windows: the removable drives are the drive letters whose type is DRIVE_REMOVABLE (USB
// sticks, memory cards); an empty card reader (no medium) is left out.
#ifdef _WIN32
#include <windows.h>

#include <filesystem>

#include "korval/plateforme/environnement.hh"
#include "korval/shell/commandes_sauvegardes.hh"

namespace korval::shell {

ListerSupports supportsDuSysteme(LireVariable) {
  return []() {
    std::vector<SupportAmovible> resultat;
    const DWORD lettres = GetLogicalDrives();
    for (int i = 0; i < 26; ++i) {
      if (!(lettres & (1u << i))) continue;
      const std::string racine = std::string(1, static_cast<char>('A' + i)) + ":\\";
      const std::wstring racineW(racine.begin(), racine.end());
      if (GetDriveTypeW(racineW.c_str()) != DRIVE_REMOVABLE) continue;
      // The label in UTF-16, so an accented label reaches the page as UTF-8 whatever the code page.
      wchar_t etiquette[MAX_PATH + 1] = {};
      if (!GetVolumeInformationW(racineW.c_str(), etiquette, MAX_PATH, nullptr, nullptr, nullptr, nullptr, 0)) continue;
      const std::string nom = plateforme::texteDuChemin(std::filesystem::path(std::wstring(etiquette)));
      resultat.push_back({racine, nom.empty() ? racine : nom + " (" + racine.substr(0, 2) + ")"});
    }
    return resultat;
  };
}

} // namespace korval::shell
#endif
