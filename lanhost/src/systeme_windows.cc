// Windows implementation of systeme.hh. The random source is the system's preferred CSPRNG
// (BCryptGenRandom); appends go through a handle opened with FILE_APPEND_DATA alone, which
// makes every write land at the end as O_APPEND does; files are created with owner-only
// rights (droits_windows.hh) and a reparse point of that name is opened, never followed.
#include <windows.h>

#include <bcrypt.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "korval/plateforme/droits_windows.hh"
#include "systeme.hh"

namespace korval::lanhost {

namespace {

HANDLE poignee(std::intptr_t d) { return reinterpret_cast<HANDLE>(d); }

} // namespace

void remplirAleatoire(unsigned char *tampon, std::size_t taille) {
  while (taille > 0) {
    const ULONG morceau = taille > 0x1000'0000u ? 0x1000'0000u : static_cast<ULONG>(taille);
    if (!BCRYPT_SUCCESS(BCryptGenRandom(nullptr, tampon, morceau, BCRYPT_USE_SYSTEM_PREFERRED_RNG)))
      throw std::runtime_error("source aléatoire du système indisponible");
    tampon += morceau;
    taille -= morceau;
  }
}

FichierOuvert::~FichierOuvert() { CloseHandle(poignee(m_d)); }

bool FichierOuvert::synchroniser() { return FlushFileBuffers(poignee(m_d)) != 0; }

std::shared_ptr<FichierOuvert> ajouterSansSynchroniser(const std::filesystem::path &chemin, std::string_view contenu) {
  plateforme::AttributsPrives prives;
  if (!prives.attributs()) return nullptr;
  const HANDLE h = CreateFileW(chemin.c_str(), FILE_APPEND_DATA | SYNCHRONIZE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, prives.attributs(), OPEN_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) return nullptr;
  auto fichier = std::make_shared<FichierOuvert>(reinterpret_cast<std::intptr_t>(h));
  while (!contenu.empty()) {
    const DWORD morceau = contenu.size() > 0x4000'0000u ? 0x4000'0000u : static_cast<DWORD>(contenu.size());
    DWORD ecrits = 0;
    if (!WriteFile(h, contenu.data(), morceau, &ecrits, nullptr) || ecrits == 0) return nullptr;
    contenu.remove_prefix(ecrits);
  }
  return fichier;
}

bool ajouterAuFichier(const std::filesystem::path &chemin, std::string_view contenu) {
  const auto fichier = ajouterSansSynchroniser(chemin, contenu);
  return fichier && fichier->synchroniser();
}

bool viderFichier(const std::filesystem::path &chemin) {
  const HANDLE h =
      CreateFileW(chemin.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  TRUNCATE_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD e = GetLastError();
    return e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND;
  }
  const bool ok = FlushFileBuffers(h) != 0;
  return CloseHandle(h) != 0 && ok;
}

std::optional<std::string> lireFichier(const std::filesystem::path &chemin) {
  std::ifstream f(chemin, std::ios::binary);
  if (!f) return std::nullopt;
  std::string contenu((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  if (f.bad()) return std::nullopt;
  return contenu;
}

} // namespace korval::lanhost
