// Whether a file is readable and writable by its owner alone: mode 0600 on POSIX, a
// protected access list naming only the current user on Windows.
#pragma once
#include <filesystem>

#ifdef _WIN32
// Winsock 2 before <windows.h>: the tests that include this also open sockets.
#include <winsock2.h>

#include "korval/plateforme/droits_windows.hh"
#else
#include <sys/stat.h>
#endif

namespace korval::lanhost::test {

// False under wine, which keeps no access list on files: the check is then left out.
inline bool droitsVerifiables() {
#ifdef _WIN32
  return !plateforme::sousWine();
#else
  return true;
#endif
}

inline bool proprietaireSeul(const std::filesystem::path &f) {
#ifdef _WIN32
  return plateforme::reserveAuProprietaire(f);
#else
  struct stat st {};
  return ::stat(f.c_str(), &st) == 0 && (st.st_mode & 0777) == 0600u;
#endif
}

} // namespace korval::lanhost::test
