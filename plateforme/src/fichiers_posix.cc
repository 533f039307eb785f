// POSIX implementation of fichiers.hh. The temporary file is created with O_EXCL under a name
// unique to this process and call, so no other writer, left-over file or planted link can be
// opened in its place; fsync on the folder after the rename is what makes the new name
// survive a power cut on ext4 and its kin.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>
#include <system_error>

#include "korval/plateforme/fichiers.hh"

namespace fs = std::filesystem;

namespace korval::plateforme {
namespace {

std::string texteErreur(int code) { return std::error_code(code, std::generic_category()).message(); }

// Short, so that a long final name still fits beside it in the folder.
fs::path nomTemporaire(const fs::path &dossier) {
  static std::atomic<unsigned long> compteur{0};
  return dossier / (".korval-" + std::to_string(::getpid()) + "-" + std::to_string(compteur.fetch_add(1)) + ".tmp");
}

// Every byte, retried across interruptions and short writes; 0 or the errno.
int ecrireTout(int fd, std::string_view octets) {
  while (!octets.empty()) {
    const ssize_t n = ::write(fd, octets.data(), octets.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    octets.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

} // namespace

Statut ecrireFichierAtomique(const fs::path &chemin, std::string_view octets, Acces acces) {
  const fs::path dossier = chemin.has_parent_path() ? chemin.parent_path() : fs::path(".");
  const mode_t mode = acces == Acces::Prive ? 0600 : 0666;

  fs::path temporaire;
  int fd = -1;
  // A name taken by a file left from an earlier process with the same id: take the next one.
  for (int essai = 0; fd < 0 && essai < 100; ++essai) {
    temporaire = nomTemporaire(dossier);
    fd = ::open(temporaire.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0 && errno != EEXIST && errno != EINTR) return Statut::echec(texteErreur(errno));
  }
  if (fd < 0) return Statut::echec(texteErreur(EEXIST));

  int erreur = ecrireTout(fd, octets);
  if (erreur == 0 && ::fsync(fd) != 0) erreur = errno;
  if (::close(fd) != 0 && erreur == 0) erreur = errno;
  if (erreur == 0 && ::rename(temporaire.c_str(), chemin.c_str()) != 0) erreur = errno;
  if (erreur != 0) {
    ::unlink(temporaire.c_str());
    return Statut::echec(texteErreur(erreur));
  }

  // The new bytes are already under their name; a file system that cannot sync a folder
  // (some refuse with EINVAL) only loses the guarantee, not the file, so this is not a failure.
  const int fdDossier = ::open(dossier.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fdDossier >= 0) {
    (void)::fsync(fdDossier);
    ::close(fdDossier);
  }
  return Statut::reussi();
}

} // namespace korval::plateforme
