// Windows implementation of fichiers.hh: CREATE_NEW on a name unique to this process and
// call, FlushFileBuffers, then MoveFileExW with MOVEFILE_WRITE_THROUGH, which returns only
// once the rename is on disk (the folder sync of the POSIX side). Acces::Prive needs nothing
// more here: the files it is used for live under %LOCALAPPDATA%, whose inherited rights
// already give the user alone access. Not built on Linux; kept for the Windows build.
#include <windows.h>

#include <atomic>
#include <string>
#include <system_error>

#include "korval/plateforme/fichiers.hh"

namespace fs = std::filesystem;

namespace korval::plateforme {
namespace {

std::string texteErreur(DWORD code) {
  return std::error_code(static_cast<int>(code), std::system_category()).message();
}

fs::path nomTemporaire(const fs::path &dossier) {
  static std::atomic<unsigned long> compteur{0};
  return dossier /
         (".korval-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(compteur.fetch_add(1)) + ".tmp");
}

DWORD ecrireTout(HANDLE h, std::string_view octets) {
  while (!octets.empty()) {
    const DWORD morceau = octets.size() > 0x4000'0000u ? 0x4000'0000u : static_cast<DWORD>(octets.size());
    DWORD ecrits = 0;
    if (!WriteFile(h, octets.data(), morceau, &ecrits, nullptr)) return GetLastError();
    octets.remove_prefix(ecrits);
  }
  return ERROR_SUCCESS;
}

} // namespace

Statut ecrireFichierAtomique(const fs::path &chemin, std::string_view octets, Acces) {
  const fs::path dossier = chemin.has_parent_path() ? chemin.parent_path() : fs::path(".");

  fs::path temporaire;
  HANDLE h = INVALID_HANDLE_VALUE;
  for (int essai = 0; h == INVALID_HANDLE_VALUE && essai < 100; ++essai) {
    temporaire = nomTemporaire(dossier);
    h = CreateFileW(temporaire.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS)
      return Statut::echec(texteErreur(GetLastError()));
  }
  if (h == INVALID_HANDLE_VALUE) return Statut::echec(texteErreur(ERROR_FILE_EXISTS));

  DWORD erreur = ecrireTout(h, octets);
  if (erreur == ERROR_SUCCESS && !FlushFileBuffers(h)) erreur = GetLastError();
  if (!CloseHandle(h) && erreur == ERROR_SUCCESS) erreur = GetLastError();
  if (erreur == ERROR_SUCCESS &&
      !MoveFileExW(temporaire.c_str(), chemin.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    erreur = GetLastError();
  if (erreur != ERROR_SUCCESS) {
    DeleteFileW(temporaire.c_str());
    return Statut::echec(texteErreur(erreur));
  }
  return Statut::reussi();
}

} // namespace korval::plateforme
