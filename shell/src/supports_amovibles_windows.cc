// Windows: the removable drives are the drive letters whose type is DRIVE_REMOVABLE (USB
// sticks, memory cards); an empty card reader (no medium) is left out.
#ifdef _WIN32
#include <windows.h>

#include "korval/shell/commandes_sauvegardes.hh"

namespace korval::shell {

ListerSupports supportsDuSysteme(LireVariable) {
  return []() {
    std::vector<SupportAmovible> resultat;
    const DWORD lettres = GetLogicalDrives();
    for (int i = 0; i < 26; ++i) {
      if (!(lettres & (1u << i))) continue;
      const std::string racine = std::string(1, static_cast<char>('A' + i)) + ":\\";
      if (GetDriveTypeA(racine.c_str()) != DRIVE_REMOVABLE) continue;
      char etiquette[MAX_PATH + 1] = {};
      if (!GetVolumeInformationA(racine.c_str(), etiquette, MAX_PATH, nullptr, nullptr, nullptr, nullptr, 0)) continue;
      resultat.push_back({racine, etiquette[0] ? std::string(etiquette) + " (" + racine.substr(0, 2) + ")" : racine});
    }
    return resultat;
  };
}

} // namespace korval::shell
#endif
