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
// Waits until a connection is pending or `delai` has passed; false on time-out or failure.
bool attendreConnexion(Socket &ecoute, std::chrono::milliseconds delai);
// The peer's IPv4 address, dotted; "" when unknown.
std::string adresseDistante(const Socket &s);
// Ends both directions of a connection another thread is serving, waking its reads and writes.
void couperConnexion(std::intptr_t descripteur);

// Blocking mode with receive and send time-outs.
bool preparerConnexion(Socket &s, std::chrono::seconds delai);

// UDP "connect" toward ip:port (no datagram sent) and the local IPv4 address the system
// chose for it, dotted; nullopt when any step fails or the address is not IPv4.
std::optional<std::string> adresseSortante(const std::string &cible);

// Each read and write waits at most `delai` (the per-operation time-out) and never past the
// deadline set by limiterDuree.
class FluxSocket final : public Flux {
public:
  FluxSocket(Socket &s, std::chrono::milliseconds delai) : m_s(s), m_delai(delai) {}
  std::ptrdiff_t lire(char *tampon, std::size_t taille) override;
  bool ecrire(std::string_view octets) override;
  bool ecrireParties(const std::vector<std::string_view> &parties) override;
  void limiterDuree(std::chrono::milliseconds duree) override;

private:
  // Waits for `evenement` within the per-operation time-out and the deadline.
  bool attendre(short evenement);

  Socket &m_s;
  std::chrono::milliseconds m_delai;
  std::chrono::steady_clock::time_point m_echeance = std::chrono::steady_clock::time_point::max();
};

} // namespace korval::lanhost
