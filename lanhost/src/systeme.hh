// Operating-system services other than sockets: the cryptographic random source and file
// reading. One implementation file per platform (systeme_posix.cc here); crash-safe writing
// is the platform component's (korval/plateforme/fichiers.hh).
#pragma once
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace korval::lanhost {

// Fills the buffer from the system's cryptographic random source; throws std::runtime_error
// when the source cannot be read (never expected).
void remplirAleatoire(unsigned char *tampon, std::size_t taille);

std::optional<std::string> lireFichier(const std::filesystem::path &chemin);

} // namespace korval::lanhost
