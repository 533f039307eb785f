// The window's loopback server: listens on 127.0.0.1 only, serves each connection on a
// thread of its own (the page loads several files at once, and a bridge call may wait on a
// long command), one request per connection. Stopping cuts the open connections and waits
// for their threads, so the handler never runs after arreter() has returned.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "requete_locale.hh"
#include "socket.hh"

namespace korval::vue_web {

struct ReponseLocale {
  int statut = 200;
  std::string type_mime;
  std::string corps;
  std::vector<std::pair<std::string, std::string>> entetes = {};
};

// The head and body as sent; HEAD gets the head only.
std::string texteReponse(const ReponseLocale &reponse, bool teteSeule);

class ServeurLocal {
public:
  // Called on a connection thread for each request read; its answer is sent as it is.
  using Traiter = std::function<ReponseLocale(const RequeteLocale &)>;

  ServeurLocal() = default;
  ~ServeurLocal() { arreter(); }
  ServeurLocal(const ServeurLocal &) = delete;
  ServeurLocal &operator=(const ServeurLocal &) = delete;

  // Listens on 127.0.0.1:port (0: any free port). false, with the system's text, when the
  // port cannot be had (held by another program).
  bool ouvrir(std::uint16_t port, std::string &erreur);
  std::uint16_t port() const { return m_port; }
  void demarrer(Traiter traiter);
  void arreter();

private:
  struct Suivi {
    std::mutex mutex;
    std::condition_variable fin;
    std::set<std::intptr_t> connexions;
    std::size_t fils = 0;
  };

  void boucle();

  lanhost::Socket m_ecoute;
  std::uint16_t m_port = 0;
  Traiter m_traiter;
  std::thread m_fil;
  std::shared_ptr<Suivi> m_suivi = std::make_shared<Suivi>();
  std::mutex m_arret_verrou;
  bool m_arret = false;
};

} // namespace korval::vue_web
