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

bool ajouterAuFichier(const std::filesystem::path &chemin, std::string_view contenu) {
  const int fd = ::open(chemin.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  bool ok = true;
  std::size_t fait = 0;
  while (ok && fait < contenu.size()) {
    const ssize_t n = ::write(fd, contenu.data() + fait, contenu.size() - fait);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0)
      ok = false;
    else
      fait += static_cast<std::size_t>(n);
  }
  ok = ok && ::fdatasync(fd) == 0;
  return ::close(fd) == 0 && ok;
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
