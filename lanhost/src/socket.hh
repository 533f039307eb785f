// The few socket operations the host needs, behind one small interface so that the
// platform differences (Winsock on Windows, POSIX here) stay in one file.
#pragma once
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "flux.hh"

namespace korval::lanhost {

class Socket {
public:
  Socket() = default;
  explicit Socket(std::intptr_t descripteur) : m_d(descripteur) {}
  ~Socket() { fermer(); }
  Socket(Socket &&autre) noexcept : m_d(autre.m_d) { autre.m_d = -1; }
  Socket &operator=(Socket &&autre) noexcept;
  Socket(const Socket &) = delete;
  Socket &operator=(const Socket &) = delete;

  bool valide() const { return m_d >= 0; }
  std::intptr_t descripteur() const { return m_d; }
  void fermer();

private:
  std::intptr_t m_d = -1;
};

// The operating system's text for the last failure.
std::string derniereErreur();

// TCP listener on adresse:port (IPv4 dotted text); nullopt with `erreur` set on failure.
std::optional<Socket> ouvrirEcoute(const std::string &adresse, std::uint16_t port, std::string &erreur);
std::optional<std::uint16_t> portLocal(const Socket &s, std::string &erreur);
bool rendreNonBloquant(Socket &s, std::string &erreur);

enum class Acceptation { Connexion, RienEnAttente, Erreur };
Acceptation accepter(Socket &ecoute, Socket &connexion);

// Blocking mode with receive and send time-outs.
bool preparerConnexion(Socket &s, std::chrono::seconds delai);

// UDP "connect" toward ip:port (no datagram sent) and the local IPv4 address the system
// chose for it, dotted; nullopt when any step fails or the address is not IPv4.
std::optional<std::string> adresseSortante(const std::string &cible);

class FluxSocket final : public Flux {
public:
  explicit FluxSocket(Socket &s) : m_s(s) {}
  std::ptrdiff_t lire(char *tampon, std::size_t taille) override;
  bool ecrire(std::string_view octets) override;

private:
  Socket &m_s;
};

} // namespace korval::lanhost
