// Winsock implementation of socket.hh, the same behaviour as socket_posix.cc: a non-blocking
// listener polled with a deadline, connections in blocking mode with receive and send
// time-outs, every wait through WSAPoll. SO_EXCLUSIVEADDRUSE stands for the POSIX side's
// rule that two listeners never share a port: without it Windows lets another program bind
// the same port and take part of the connections.
#define WIN32_LEAN_AND_MEAN
#include <winsock2.h>
#include <ws2tcpip.h>

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <stdexcept>
#include <system_error>

#include "socket.hh"

namespace korval::lanhost {

namespace {

// Winsock is started once for the process and left running until it ends.
void demarrerWinsock() {
  static std::once_flag fait;
  std::call_once(fait, [] {
    WSADATA donnees{};
    if (WSAStartup(MAKEWORD(2, 2), &donnees) != 0) throw std::runtime_error("Winsock indisponible");
  });
}

SOCKET so(const Socket &s) { return static_cast<SOCKET>(s.descripteur()); }

// A socket of ours that child processes (the link handler) never inherit.
Socket nouvelleSocket(int type, int protocole) {
  demarrerWinsock();
  const SOCKET s = WSASocketW(AF_INET, type, protocole, nullptr, 0, WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
  return s == INVALID_SOCKET ? Socket() : Socket(static_cast<std::intptr_t>(s));
}

std::optional<sockaddr_in> adresseIpv4(const std::string &ip, std::uint16_t port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  if (::inet_pton(AF_INET, ip.c_str(), &a.sin_addr) != 1) return std::nullopt;
  return a;
}

std::optional<std::string> texteIpv4(const sockaddr_in &a) {
  if (a.sin_family != AF_INET) return std::nullopt;
  char texte[INET_ADDRSTRLEN] = {};
  if (!::inet_ntop(AF_INET, &a.sin_addr, texte, sizeof texte)) return std::nullopt;
  return std::string(texte);
}

int attendreEvenement(SOCKET s, short evenement, std::chrono::milliseconds delai) {
  WSAPOLLFD p{};
  p.fd = s;
  p.events = evenement;
  return ::WSAPoll(&p, 1, static_cast<INT>(delai.count()));
}

} // namespace

Socket &Socket::operator=(Socket &&autre) noexcept {
  if (this != &autre) {
    fermer();
    m_d = autre.m_d;
    autre.m_d = -1;
  }
  return *this;
}

void Socket::fermer() {
  if (m_d >= 0) ::closesocket(static_cast<SOCKET>(m_d));
  m_d = -1;
}

std::string derniereErreur() { return std::error_code(::WSAGetLastError(), std::system_category()).message(); }

std::optional<Socket> ouvrirEcoute(const std::string &adresse, std::uint16_t port, std::string &erreur) {
  const auto a = adresseIpv4(adresse, port);
  if (!a) {
    erreur = "adresse invalide";
    return std::nullopt;
  }
  Socket s = nouvelleSocket(SOCK_STREAM, IPPROTO_TCP);
  if (!s.valide()) {
    erreur = derniereErreur();
    return std::nullopt;
  }
  // A restart may still bind while old connections sit in TIME_WAIT: Windows allows that
  // without SO_REUSEADDR, which here would let two listeners share the port.
  const BOOL un = TRUE;
  if (::setsockopt(so(s), SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char *>(&un), sizeof un) != 0 ||
      ::bind(so(s), reinterpret_cast<const sockaddr *>(&*a), sizeof *a) != 0 || ::listen(so(s), 128) != 0) {
    erreur = derniereErreur();
    return std::nullopt;
  }
  return s;
}

std::optional<std::uint16_t> portLocal(const Socket &s, std::string &erreur) {
  sockaddr_in a{};
  int l = sizeof a;
  if (::getsockname(so(s), reinterpret_cast<sockaddr *>(&a), &l) != 0) {
    erreur = derniereErreur();
    return std::nullopt;
  }
  return ntohs(a.sin_port);
}

bool rendreNonBloquant(Socket &s, std::string &erreur) {
  u_long un = 1;
  if (::ioctlsocket(so(s), FIONBIO, &un) != 0) {
    erreur = derniereErreur();
    return false;
  }
  return true;
}

Acceptation accepter(Socket &ecoute, Socket &connexion) {
  const SOCKET c = ::accept(so(ecoute), nullptr, nullptr);
  if (c != INVALID_SOCKET) {
    ::SetHandleInformation(reinterpret_cast<HANDLE>(c), HANDLE_FLAG_INHERIT, 0);
    connexion = Socket(static_cast<std::intptr_t>(c));
    return Acceptation::Connexion;
  }
  return ::WSAGetLastError() == WSAEWOULDBLOCK ? Acceptation::RienEnAttente : Acceptation::Erreur;
}

bool attendreConnexion(Socket &ecoute, std::chrono::milliseconds delai) {
  return attendreEvenement(so(ecoute), POLLRDNORM, delai) > 0;
}

std::string adresseDistante(const Socket &s) {
  sockaddr_in a{};
  int l = sizeof a;
  if (::getpeername(so(s), reinterpret_cast<sockaddr *>(&a), &l) != 0) return {};
  return texteIpv4(a).value_or("");
}

void couperConnexion(std::intptr_t descripteur) { ::shutdown(static_cast<SOCKET>(descripteur), SD_BOTH); }

bool preparerConnexion(Socket &s, std::chrono::seconds delai) {
  // An accepted socket inherits the listener's non-blocking mode on Windows.
  u_long zero = 0;
  if (::ioctlsocket(so(s), FIONBIO, &zero) != 0) return false;
  const BOOL un = TRUE;
  ::setsockopt(so(s), IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char *>(&un), sizeof un);
  const DWORD ms = static_cast<DWORD>(std::chrono::duration_cast<std::chrono::milliseconds>(delai).count());
  return ::setsockopt(so(s), SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char *>(&ms), sizeof ms) == 0 &&
         ::setsockopt(so(s), SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char *>(&ms), sizeof ms) == 0;
}

std::optional<std::string> adresseSortante(const std::string &cible) {
  const auto deuxPoints = cible.rfind(':');
  if (deuxPoints == std::string::npos) return std::nullopt;
  const int port = std::atoi(cible.c_str() + deuxPoints + 1);
  if (port < 0 || port > 65535) return std::nullopt;
  const auto destination = adresseIpv4(cible.substr(0, deuxPoints), static_cast<std::uint16_t>(port));
  if (!destination) return std::nullopt;
  Socket s = nouvelleSocket(SOCK_DGRAM, IPPROTO_UDP);
  if (!s.valide()) return std::nullopt;
  sockaddr_in locale{};
  locale.sin_family = AF_INET;
  if (::bind(so(s), reinterpret_cast<const sockaddr *>(&locale), sizeof locale) != 0) return std::nullopt;
  if (::connect(so(s), reinterpret_cast<const sockaddr *>(&*destination), sizeof *destination) != 0)
    return std::nullopt;
  sockaddr_in a{};
  int l = sizeof a;
  if (::getsockname(so(s), reinterpret_cast<sockaddr *>(&a), &l) != 0) return std::nullopt;
  return texteIpv4(a);
}

void FluxSocket::limiterDuree(std::chrono::milliseconds duree) {
  m_echeance = std::chrono::steady_clock::now() + duree;
}

bool FluxSocket::attendre(short evenement) {
  using namespace std::chrono;
  auto delai = m_delai;
  if (m_echeance != steady_clock::time_point::max()) {
    const auto reste = duration_cast<milliseconds>(m_echeance - steady_clock::now()) + milliseconds(1);
    if (reste <= milliseconds(0)) return false;
    delai = std::min(delai, reste);
  }
  // An error or a hang-up is left for the read or write itself to report.
  return attendreEvenement(so(m_s), evenement, delai) > 0;
}

std::ptrdiff_t FluxSocket::lire(char *tampon, std::size_t taille) {
  if (!attendre(POLLRDNORM)) return -1;
  const int n = ::recv(so(m_s), tampon, static_cast<int>(std::min<std::size_t>(taille, 1u << 30)), 0);
  return n == SOCKET_ERROR ? -1 : n;
}

bool FluxSocket::ecrire(std::string_view octets) { return ecrireParties({octets}); }

bool FluxSocket::ecrireParties(const std::vector<std::string_view> &parties) {
  std::vector<WSABUF> tampons;
  tampons.reserve(parties.size());
  for (auto p : parties)
    // WSABUF lengths are 32-bit: a larger part travels in several buffers.
    while (!p.empty()) {
      const auto n = std::min<std::size_t>(p.size(), 1u << 30);
      tampons.push_back(WSABUF{static_cast<ULONG>(n), const_cast<char *>(p.data())});
      p.remove_prefix(n);
    }
  std::size_t premier = 0;
  while (premier < tampons.size()) {
    if (!attendre(POLLWRNORM)) return false;
    DWORD envoyes = 0;
    if (::WSASend(so(m_s), tampons.data() + premier, static_cast<DWORD>(tampons.size() - premier), &envoyes, 0, nullptr,
                  nullptr) != 0) {
      if (::WSAGetLastError() == WSAEWOULDBLOCK) continue;
      return false;
    }
    if (envoyes == 0) return false;
    std::size_t reste = envoyes;
    while (premier < tampons.size() && reste >= tampons[premier].len) reste -= tampons[premier++].len;
    if (premier < tampons.size()) {
      tampons[premier].buf += reste;
      tampons[premier].len -= static_cast<ULONG>(reste);
    }
  }
  return true;
}

} // namespace korval::lanhost
