// POSIX implementation of systeme.hh.
#include "systeme.hh"

#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korval::lanhost {

void remplirAleatoire(unsigned char *tampon, std::size_t taille) {
  std::size_t fait = 0;
  while (fait < taille) {
    const ssize_t n = getrandom(tampon + fait, taille - fait, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error("source aléatoire du système indisponible");
    }
    fait += static_cast<std::size_t>(n);
  }
}

FichierOuvert::~FichierOuvert() { ::close(static_cast<int>(m_d)); }

bool FichierOuvert::synchroniser() { return ::fdatasync(static_cast<int>(m_d)) == 0; }

std::shared_ptr<FichierOuvert> ajouterSansSynchroniser(const std::filesystem::path &chemin, std::string_view contenu) {
  const int fd = ::open(chemin.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return nullptr;
  auto fichier = std::make_shared<FichierOuvert>(fd);
  std::size_t fait = 0;
  while (fait < contenu.size()) {
    const ssize_t n = ::write(fd, contenu.data() + fait, contenu.size() - fait);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return nullptr;
    fait += static_cast<std::size_t>(n);
  }
  return fichier;
}

bool ajouterAuFichier(const std::filesystem::path &chemin, std::string_view contenu) {
  const auto fichier = ajouterSansSynchroniser(chemin, contenu);
  return fichier && fichier->synchroniser();
}

bool viderFichier(const std::filesystem::path &chemin) {
  const int fd = ::open(chemin.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT;
  const bool ok = ::fsync(fd) == 0;
  return ::close(fd) == 0 && ok;
}

std::optional<std::string> lireFichier(const std::filesystem::path &chemin) {
  std::ifstream f(chemin, std::ios::binary);
  if (!f) return std::nullopt;
  std::string contenu((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  if (f.bad()) return std::nullopt;
  return contenu;
}

} // namespace korval::lanhost
