// Operating-system services other than sockets: the cryptographic random source and file
// reading. One implementation file per platform (systeme_posix.cc, systeme_windows.cc); crash-safe writing
// is the platform component's (korval/plateforme/fichiers.hh).
#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace korval::lanhost {

// Fills the buffer from the system's cryptographic random source; throws std::runtime_error
// when the source cannot be read (never expected).
void remplirAleatoire(unsigned char *tampon, std::size_t taille);

std::optional<std::string> lireFichier(const std::filesystem::path &chemin);

// An open file, closed by its last holder, so that its flush to disk can run on another
// thread while more is appended to the same file through another one.
class FichierOuvert {
public:
  // A POSIX descriptor, or a Windows HANDLE.
  explicit FichierOuvert(std::intptr_t descripteur) : m_d(descripteur) {}
  ~FichierOuvert();
  FichierOuvert(const FichierOuvert &) = delete;
  FichierOuvert &operator=(const FichierOuvert &) = delete;
  // Everything written to the file before the call is on disk, through whichever descriptor.
  bool synchroniser();

private:
  std::intptr_t m_d;
};

// Appends to the file (created readable by its owner only) without flushing it; the open
// file, to flush, or nullptr on failure.
std::shared_ptr<FichierOuvert> ajouterSansSynchroniser(const std::filesystem::path &chemin, std::string_view contenu);
// Appends and flushes the data to disk before returning. false on any failure.
bool ajouterAuFichier(const std::filesystem::path &chemin, std::string_view contenu);
// Empties the file, durably; a missing file is already empty.
bool viderFichier(const std::filesystem::path &chemin);

} // namespace korval::lanhost
