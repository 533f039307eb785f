// Windows implementation of fichiers.hh: CREATE_NEW on a name unique to this process and
// call, FlushFileBuffers, then MoveFileExW with MOVEFILE_WRITE_THROUGH, which returns only
// once the rename is on disk (the folder sync of the POSIX side). Acces::Prive creates the
// temporary file with owner-only rights (droits_windows.hh); the rename keeps them.
//
// Unlike rename(2), replacing a name fails while another writer's rename of the same name is
// under way, or while a reader holds it open without FILE_SHARE_DELETE ("access denied",
// "sharing violation"). Those refusals pass within moments, so the rename is retried for a
// bounded while before the save is reported as failed.
#include <windows.h>

#include <atomic>
#include <string>
#include <system_error>

#include "korval/plateforme/droits_windows.hh"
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

bool refusPassager(DWORD erreur, const fs::path &chemin) {
  if (erreur != ERROR_ACCESS_DENIED && erreur != ERROR_SHARING_VIOLATION && erreur != ERROR_LOCK_VIOLATION)
    return false;
  // A folder of that name refuses for good.
  const DWORD attributs = GetFileAttributesW(chemin.c_str());
  return attributs == INVALID_FILE_ATTRIBUTES || !(attributs & FILE_ATTRIBUTE_DIRECTORY);
}

// About two seconds in all, most of it only under heavy contention.
constexpr int ESSAIS_RENOMMAGE = 40;

DWORD renommer(const fs::path &temporaire, const fs::path &chemin) {
  DWORD erreur = ERROR_SUCCESS;
  for (int essai = 0; essai < ESSAIS_RENOMMAGE; ++essai) {
    if (MoveFileExW(temporaire.c_str(), chemin.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
      return ERROR_SUCCESS;
    erreur = GetLastError();
    if (!refusPassager(erreur, chemin)) return erreur;
    Sleep(essai < 6 ? (1u << essai) : 50u);
  }
  return erreur;
}

} // namespace

Statut ecrireFichierAtomique(const fs::path &chemin, std::string_view octets, Acces acces) {
  const fs::path dossier = chemin.has_parent_path() ? chemin.parent_path() : fs::path(".");

  AttributsPrives prives;
  SECURITY_ATTRIBUTES *securite = nullptr;
  if (acces == Acces::Prive) {
    securite = prives.attributs();
    if (!securite) return Statut::echec(texteErreur(GetLastError()));
  }

  fs::path temporaire;
  HANDLE h = INVALID_HANDLE_VALUE;
  for (int essai = 0; h == INVALID_HANDLE_VALUE && essai < 100; ++essai) {
    temporaire = nomTemporaire(dossier);
    h = CreateFileW(temporaire.c_str(), GENERIC_WRITE, 0, securite, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS)
      return Statut::echec(texteErreur(GetLastError()));
  }
  if (h == INVALID_HANDLE_VALUE) return Statut::echec(texteErreur(ERROR_FILE_EXISTS));

  DWORD erreur = ecrireTout(h, octets);
  if (erreur == ERROR_SUCCESS && !FlushFileBuffers(h)) erreur = GetLastError();
  if (!CloseHandle(h) && erreur == ERROR_SUCCESS) erreur = GetLastError();
  if (erreur == ERROR_SUCCESS) erreur = renommer(temporaire, chemin);
  if (erreur != ERROR_SUCCESS) {
    DeleteFileW(temporaire.c_str());
    return Statut::echec(texteErreur(erreur));
  }
  return Statut::reussi();
}

} // namespace korval::plateforme
