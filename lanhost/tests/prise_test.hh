// The client side of the tests' raw connections, on POSIX sockets or Winsock: the tests keep
// one `int` per connection and these few calls, so the same scenarios run on both systems.
#pragma once
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>

#include <process.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace korval::lanhost::test {

#ifdef _WIN32
// The local static runs WSAStartup once per process, on first use; its result is not checked.
inline void demarrerPrises() {
  static const bool fait = [] {
    WSADATA d{};
    return WSAStartup(MAKEWORD(2, 2), &d) == 0;
  }();
  (void)fait;
}
// Returns -1 on failure, like the POSIX socket call, so callers check both systems the same way.
inline int nouvellePrise() {
  demarrerPrises();
  const SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  return s == INVALID_SOCKET ? -1 : static_cast<int>(s);
}
inline void fermerPrise(int s) { ::closesocket(static_cast<SOCKET>(s)); }
// Half-close: the host sees the end of the request while the client can still read the reply.
inline void fermerEcriture(int s) { ::shutdown(static_cast<SOCKET>(s), SD_SEND); }
inline std::ptrdiff_t envoyerOctets(int s, const char *octets, std::size_t n) {
  return ::send(static_cast<SOCKET>(s), octets, static_cast<int>(n), 0);
}
inline std::ptrdiff_t recevoirOctets(int s, char *tampon, std::size_t n) {
  return ::recv(static_cast<SOCKET>(s), tampon, static_cast<int>(n), 0);
}
// True only when data or a close is waiting within the delay; a timeout or an error gives false.
inline bool lisibleDans(int s, std::chrono::milliseconds delai) {
  WSAPOLLFD p{};
  p.fd = static_cast<SOCKET>(s);
  p.events = POLLRDNORM;
  return ::WSAPoll(&p, 1, static_cast<INT>(delai.count())) > 0;
}
inline long idProcessus() { return static_cast<long>(::_getpid()); }
#else
inline int nouvellePrise() { return ::socket(AF_INET, SOCK_STREAM, 0); }
inline void fermerPrise(int s) { ::close(s); }
inline void fermerEcriture(int s) { ::shutdown(s, SHUT_WR); }
inline std::ptrdiff_t envoyerOctets(int s, const char *octets, std::size_t n) {
  // MSG_NOSIGNAL makes a send to a connection the host has closed return an error instead of
  // raising SIGPIPE.
  return ::send(s, octets, n, MSG_NOSIGNAL);
}
inline std::ptrdiff_t recevoirOctets(int s, char *tampon, std::size_t n) { return ::recv(s, tampon, n, 0); }
inline bool lisibleDans(int s, std::chrono::milliseconds delai) {
  pollfd p{s, POLLIN, 0};
  return ::poll(&p, 1, static_cast<int>(delai.count())) > 0;
}
inline long idProcessus() { return static_cast<long>(::getpid()); }
#endif

// A connected client socket from `source` (a loopback address); -1 when refused.
inline int connecterDepuis(std::uint16_t port, const char *source = "127.0.0.1") {
  // Binding to the source address (port 0, any free port) makes the host see the connection coming
  // from that address; the destination is always the loopback address.
  const int s = nouvellePrise();
  sockaddr_in locale{};
  locale.sin_family = AF_INET;
  ::inet_pton(AF_INET, source, &locale.sin_addr);
  ::bind(s, reinterpret_cast<sockaddr *>(&locale), sizeof locale);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // On failure the socket is closed, so the caller only has to check for -1.
  if (::connect(s, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0) {
    fermerPrise(s);
    return -1;
  }
  return s;
}

} // namespace korval::lanhost::test
