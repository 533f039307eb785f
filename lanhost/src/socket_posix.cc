// POSIX sockets (see socket.hh).
#include "socket.hh"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <system_error>
#include <unistd.h>

namespace korval::lanhost {

namespace {

int fd(const Socket &s) { return static_cast<int>(s.descripteur()); }

std::optional<sockaddr_in> adresseIpv4(const std::string &ip, std::uint16_t port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  if (::inet_pton(AF_INET, ip.c_str(), &a.sin_addr) != 1) return std::nullopt;
  return a;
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
  if (m_d >= 0) ::close(static_cast<int>(m_d));
  m_d = -1;
}

std::string derniereErreur() { return std::error_code(errno, std::generic_category()).message(); }

std::optional<Socket> ouvrirEcoute(const std::string &adresse, std::uint16_t port, std::string &erreur) {
  const auto a = adresseIpv4(adresse, port);
  if (!a) {
    erreur = "adresse invalide";
    return std::nullopt;
  }
  Socket s(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!s.valide()) {
    erreur = derniereErreur();
    return std::nullopt;
  }
  // Lets a restart rebind while old connections sit in TIME_WAIT; on Linux it never lets two
  // listeners share a port, so the port search still moves on when one is held.
  const int un = 1;
  ::setsockopt(fd(s), SOL_SOCKET, SO_REUSEADDR, &un, sizeof un);
  if (::bind(fd(s), reinterpret_cast<const sockaddr *>(&*a), sizeof *a) != 0 || ::listen(fd(s), 128) != 0) {
    erreur = derniereErreur();
    return std::nullopt;
  }
  return s;
}

std::optional<std::uint16_t> portLocal(const Socket &s, std::string &erreur) {
  sockaddr_in a{};
  socklen_t l = sizeof a;
  if (::getsockname(fd(s), reinterpret_cast<sockaddr *>(&a), &l) != 0) {
    erreur = derniereErreur();
    return std::nullopt;
  }
  return ntohs(a.sin_port);
}

bool rendreNonBloquant(Socket &s, std::string &erreur) {
  const int drapeaux = ::fcntl(fd(s), F_GETFL, 0);
  if (drapeaux < 0 || ::fcntl(fd(s), F_SETFL, drapeaux | O_NONBLOCK) != 0) {
    erreur = derniereErreur();
    return false;
  }
  return true;
}

Acceptation accepter(Socket &ecoute, Socket &connexion) {
  const int c = ::accept4(fd(ecoute), nullptr, nullptr, SOCK_CLOEXEC);
  if (c >= 0) {
    connexion = Socket(c);
    return Acceptation::Connexion;
  }
  return (errno == EAGAIN || errno == EWOULDBLOCK) ? Acceptation::RienEnAttente : Acceptation::Erreur;
}

bool attendreConnexion(Socket &ecoute, std::chrono::milliseconds delai) {
  pollfd p{fd(ecoute), POLLIN, 0};
  const int n = ::poll(&p, 1, static_cast<int>(delai.count()));
  return n > 0 && (p.revents & POLLIN) != 0;
}

std::string adresseDistante(const Socket &s) {
  sockaddr_in a{};
  socklen_t l = sizeof a;
  if (::getpeername(fd(s), reinterpret_cast<sockaddr *>(&a), &l) != 0 || a.sin_family != AF_INET) return {};
  char texte[INET_ADDRSTRLEN] = {};
  if (!::inet_ntop(AF_INET, &a.sin_addr, texte, sizeof texte)) return {};
  return texte;
}

void couperConnexion(std::intptr_t descripteur) { ::shutdown(static_cast<int>(descripteur), SHUT_RDWR); }

bool preparerConnexion(Socket &s, std::chrono::seconds delai) {
  const int drapeaux = ::fcntl(fd(s), F_GETFL, 0);
  if (drapeaux < 0 || ::fcntl(fd(s), F_SETFL, drapeaux & ~O_NONBLOCK) != 0) return false;
  // The whole answer leaves in one gathered write; nothing is gained by holding segments back.
  const int un = 1;
  ::setsockopt(fd(s), IPPROTO_TCP, TCP_NODELAY, &un, sizeof un);
  timeval t{};
  t.tv_sec = static_cast<decltype(t.tv_sec)>(delai.count());
  return ::setsockopt(fd(s), SOL_SOCKET, SO_RCVTIMEO, &t, sizeof t) == 0 &&
         ::setsockopt(fd(s), SOL_SOCKET, SO_SNDTIMEO, &t, sizeof t) == 0;
}

std::optional<std::string> adresseSortante(const std::string &cible) {
  const auto deuxPoints = cible.rfind(':');
  if (deuxPoints == std::string::npos) return std::nullopt;
  const int port = std::atoi(cible.c_str() + deuxPoints + 1);
  if (port < 0 || port > 65535) return std::nullopt;
  const auto destination = adresseIpv4(cible.substr(0, deuxPoints), static_cast<std::uint16_t>(port));
  if (!destination) return std::nullopt;
  Socket s(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
  if (!s.valide()) return std::nullopt;
  sockaddr_in locale{};
  locale.sin_family = AF_INET;
  if (::bind(fd(s), reinterpret_cast<const sockaddr *>(&locale), sizeof locale) != 0) return std::nullopt;
  if (::connect(fd(s), reinterpret_cast<const sockaddr *>(&*destination), sizeof *destination) != 0)
    return std::nullopt;
  sockaddr_in a{};
  socklen_t l = sizeof a;
  if (::getsockname(fd(s), reinterpret_cast<sockaddr *>(&a), &l) != 0 || a.sin_family != AF_INET) return std::nullopt;
  char texte[INET_ADDRSTRLEN] = {};
  if (!::inet_ntop(AF_INET, &a.sin_addr, texte, sizeof texte)) return std::nullopt;
  return std::string(texte);
}

void FluxSocket::limiterDuree(std::chrono::milliseconds duree) {
  m_echeance = std::chrono::steady_clock::now() + duree;
}

bool FluxSocket::attendre(short evenement) {
  using namespace std::chrono;
  for (;;) {
    auto delai = m_delai;
    if (m_echeance != steady_clock::time_point::max()) {
      const auto reste = duration_cast<milliseconds>(m_echeance - steady_clock::now()) + milliseconds(1);
      if (reste <= milliseconds(0)) return false;
      delai = std::min(delai, reste);
    }
    pollfd p{fd(m_s), evenement, 0};
    const int n = ::poll(&p, 1, static_cast<int>(delai.count()));
    if (n < 0 && errno == EINTR) continue;
    // An error or a hang-up is left for the read or write itself to report.
    return n > 0;
  }
}

std::ptrdiff_t FluxSocket::lire(char *tampon, std::size_t taille) {
  if (!attendre(POLLIN)) return -1;
  for (;;) {
    const ssize_t n = ::recv(fd(m_s), tampon, taille, MSG_DONTWAIT);
    if (n < 0 && errno == EINTR) continue;
    return n;
  }
}

bool FluxSocket::ecrire(std::string_view octets) { return ecrireParties({octets}); }

bool FluxSocket::ecrireParties(const std::vector<std::string_view> &parties) {
  std::vector<iovec> vecteurs;
  vecteurs.reserve(parties.size());
  for (const auto p : parties)
    if (!p.empty()) vecteurs.push_back(iovec{const_cast<char *>(p.data()), p.size()});
  std::size_t premier = 0;
  while (premier < vecteurs.size()) {
    if (!attendre(POLLOUT)) return false;
    msghdr m{};
    m.msg_iov = vecteurs.data() + premier;
    m.msg_iovlen = vecteurs.size() - premier;
    // MSG_NOSIGNAL: a peer that has gone must not raise SIGPIPE in the whole process.
    const ssize_t n = ::sendmsg(fd(m_s), &m, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
    if (n <= 0) return false;
    auto reste = static_cast<std::size_t>(n);
    while (premier < vecteurs.size() && reste >= vecteurs[premier].iov_len) reste -= vecteurs[premier++].iov_len;
    if (premier < vecteurs.size()) {
      vecteurs[premier].iov_base = static_cast<char *>(vecteurs[premier].iov_base) + reste;
      vecteurs[premier].iov_len -= reste;
    }
  }
  return true;
}

} // namespace korval::lanhost
