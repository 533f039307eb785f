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

std::optional<std::string> lireFichier(const std::filesystem::path &chemin) {
  std::ifstream f(chemin, std::ios::binary);
  if (!f) return std::nullopt;
  std::string contenu((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  if (f.bad()) return std::nullopt;
  return contenu;
}

} // namespace korval::lanhost
