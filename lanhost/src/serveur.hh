// The listener's life: port search, the accept loop, and the threads that serve connections.
// The loop waits on the listener with poll, so a connection is taken the moment it arrives
// and a stop is seen within ATTENTE_ECOUTE. Connections beyond the limits (in all, or from
// one address) are closed at once and counted in the host's state. Each admitted connection
// has a thread of its own at once, as a slow device must never delay another; a thread that
// has finished its connection waits for the next one (DUREE_FIL_INACTIF) instead of ending,
// since creating and ending a thread cost more than serving a small request. A request must
// arrive at a minimum pace (debit.hh), and when every slot is taken the slowest request still
// arriving is cut to make room, so tricklers cannot keep a device out. Start and stop
// are serialised by their own lock, taken before the state lock and the tracking lock,
// never after them; the destructor cuts every open connection, then waits for the
// listening and connection threads, so closing the program never waits on a device.
#pragma once
#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "debit.hh"
#include "korval/lanhost/wifi_runtime.hh"
#include "korval/plateforme/verrou.hh"
#include "reponse.hh"
#include "requete.hh"
#include "socket.hh"
#include "statique.hh"

namespace korval::lanhost {

constexpr std::uint16_t PORT_WIFI_DEFAUT = 47820;
constexpr unsigned NB_PORTS_ESSAYES = 10;
constexpr std::chrono::seconds DELAI_E_S_CONNEXION{5};
constexpr std::chrono::milliseconds ATTENTE_ECOUTE{50};
constexpr std::chrono::seconds DUREE_FIL_INACTIF{30};

// An address worth showing: IPv4, not 0.0.0.0, not 127.x, not 169.254.x.
bool adresseUtilisable(const std::string &ip);
std::string choisirAdresseLocale(const std::vector<std::string> &cibles);

// One request's answer; API routes take the state lock while building it, and one that
// records state returns only once its state-file write is on disk.
Reponse repondre(WifiRuntime &rt, const ContexteStatique &statique, const Requete &requete);

class Serveur {
public:
  explicit Serveur(WifiRuntime &rt) : m_rt(rt) {}
  ~Serveur();
  Serveur(const Serveur &) = delete;
  Serveur &operator=(const Serveur &) = delete;

  ResultatDemarrage demarrer(std::uint16_t port) EXCLUDES(m_cycle, m_rt.verrou());
  void definirSource(SourceActifs source) EXCLUDES(m_cycle);
  void arreter() { m_en_marche = false; }
  bool enMarche() const { return m_en_marche; }

  // An admitted connection, with what its thread needs to serve it.
  struct Tache {
    Socket connexion;
    std::string adresse;
    std::shared_ptr<const ContexteStatique> statique;
    std::shared_ptr<ProgresRequete> progres;
  };

  // An open connection as the accept loop sees it.
  struct Ouverte {
    std::shared_ptr<ProgresRequete> progres;
    bool cedee = false; // cut to make room, its slot already counted as free
  };

  // Shared with every connection thread, so that it outlives the last notification.
  struct SuiviConnexions {
    plateforme::Verrou verrou;
    plateforme::Condition fin;
    std::size_t nombre GUARDED_BY(verrou) = 0;
    std::size_t cedees GUARDED_BY(verrou) = 0; // of `nombre`, those cut to make room and not yet ended
    std::map<std::string, std::size_t> par_adresse GUARDED_BY(verrou);
    std::map<std::intptr_t, Ouverte> ouvertes GUARDED_BY(verrou); // by descriptor, to cut at destruction
    // Threads between two connections and the connections handed to them: there are
    // always at least as many waiting threads as waiting connections.
    plateforme::Condition travail;
    std::deque<Tache> file GUARDED_BY(verrou);
    std::size_t fils GUARDED_BY(verrou) = 0;   // connection threads alive
    std::size_t libres GUARDED_BY(verrou) = 0; // waiting threads not yet promised a connection
    bool arret GUARDED_BY(verrou) = false;
  };

private:
  void boucleAcceptation(Socket ecoute, std::shared_ptr<const ContexteStatique> statique);
  // Hands an admitted connection to a waiting thread, or to a new one; false when no
  // thread could be had (the connection is then dropped by the caller).
  bool confier(Tache &tache) EXCLUDES(m_suivi->verrou);
  // Cuts the slowest request still arriving to make room for a new connection; false when
  // every connection is past its request.
  bool fairePlace() REQUIRES(m_suivi->verrou);

  WifiRuntime &m_rt;
  // Read by the listening loop at every turn, never under a lock.
  std::atomic<bool> m_en_marche{false};
  std::shared_ptr<SuiviConnexions> m_suivi = std::make_shared<SuiviConnexions>();
  plateforme::Verrou m_cycle ACQUIRED_BEFORE(m_rt.verrou(), m_suivi->verrou);
  std::thread m_ecoute GUARDED_BY(m_cycle);
  SourceActifs m_source GUARDED_BY(m_cycle);
};

} // namespace korval::lanhost
