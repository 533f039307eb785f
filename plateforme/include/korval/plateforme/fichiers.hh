// Crash-safe replacement of a whole file, shared by the shell's saved files and the LAN
// host's state file. After a crash or power cut at any point, the file holds either its old
// bytes or its new ones, never a mix or a truncation. One implementation file per platform.
#pragma once
#include <filesystem>
#include <string>
#include <string_view>

namespace korval::plateforme {

enum class Acces {
  Ordinaire, // the rights new files get from the process (umask on POSIX)
  Prive,     // readable and writable by the owner only (0600 on POSIX)
};

struct Statut {
  bool ok = true;
  std::string erreur; // the operating system's text when !ok

  static Statut reussi() { return {}; }
  static Statut echec(std::string texte) { return {false, std::move(texte)}; }
};

// Writes `octets` to a new temporary file in the folder of `chemin` (which must exist),
// flushes it to stable storage, renames it over `chemin` and makes the rename durable.
// A file already named `chemin` is replaced entirely; a symbolic link of that name is
// replaced, never followed. On failure nothing is left behind and the old file, if any, is
// untouched. Several calls may run at once, on the same name too: each one's file is
// whole, and the last rename wins.
Statut ecrireFichierAtomique(const std::filesystem::path &chemin, std::string_view octets, Acces acces);

} // namespace korval::plateforme
