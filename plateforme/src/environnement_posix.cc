// POSIX: the environment is bytes, and the user's folders are named in UTF-8.
#include <cstdlib>

#include "korval/plateforme/environnement.hh"

namespace korval::plateforme {

std::optional<std::string> variableEnvironnement(const char *nom) {
  const char *valeur = std::getenv(nom);
  if (!valeur || !*valeur) return std::nullopt;
  return std::string(valeur);
}

} // namespace korval::plateforme
