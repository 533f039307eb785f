// WifiRuntime: the one object through which the shell's command threads and the LAN host's
// threads share everything — an atomic running flag (kept by the listener) and EtatHoteWifi
// behind one lock. The state is reachable only with that lock held, which clang checks
// (-Wthread-safety). The options replace the platform edges (clock, address probe, asset
// source, state-file folder, listening address) for tests and tools; their defaults are the
// product's.
#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "korval/lanhost/etat_hote.hh"
#include "korval/plateforme/verrou.hh"

namespace korval::lanhost {

// Destinations whose route tells which interface faces the local network (no datagram is sent).
inline const std::vector<std::string> CIBLES_SONDAGE_ADRESSE = {"192.168.1.1:80",  "192.168.0.1:80", "192.168.137.1:80",
                                                                "192.168.43.1:80", "10.0.0.1:80",    "172.16.0.1:80",
                                                                "8.8.8.8:80"};

struct FichierActif {
  std::string contenu;
  std::string type_mime;
  // The same bytes as one gzip stream when the source stores them so ("" otherwise): sent as
  // they are to a browser that accepts gzip.
  std::string gzip = {};
};

// Looks a path (no leading "/") up in the embedded asset table; nullopt when absent.
using SourceActifs = std::function<std::optional<FichierActif>(std::string_view chemin)>;
// Milliseconds since the Unix epoch.
using Horloge = std::function<std::int64_t()>;
// Folder under which "KORVAL/{package}/wifi_state.json" lives; nullopt means no state file.
using BaseEtat = std::function<std::optional<std::filesystem::path>()>;

// How many connections the host serves at once, in all and from one address: beyond them a
// new connection is closed at once (and counted), so that a device opening connections it
// never finishes cannot take every thread and descriptor. Deadlines bound each connection,
// and a request must arrive at `debit_min` bytes a second past its first `grace_debit`;
// when every slot is taken, the slowest request still arriving gives way to a new one.
struct LimitesConnexions {
  std::size_t simultanees = 256;
  std::size_t par_adresse = 32;
  std::size_t debit_min = 1'024; // 0: no minimum
  std::chrono::milliseconds grace_debit{2'000};
  std::chrono::milliseconds entete{10'000};  // whole head
  std::chrono::milliseconds corps{60'000};   // whole body
  std::chrono::milliseconds reponse{60'000}; // whole answer
};

struct OptionsRuntime {
  Horloge horloge; // empty: the system clock
  std::vector<std::string> cibles_sondage = CIBLES_SONDAGE_ADRESSE;
  SourceActifs source_actifs;                              // empty: no embedded table
  std::filesystem::path dossier_developpement = "../dist"; // empty: no development fallback
  std::string adresse_ecoute = "0.0.0.0";
  BaseEtat base_etat; // empty: from the environment
  LimitesConnexions limites = {};
};

class Serveur;
class EcrivainEtat;

struct ResultatDemarrage {
  bool ok = false;
  std::string texte; // LAN state, or the French error
};

class WifiRuntime {
public:
  WifiRuntime();
  explicit WifiRuntime(OptionsRuntime options);
  ~WifiRuntime(); // stops the server and waits for its threads
  WifiRuntime(const WifiRuntime &) = delete;
  WifiRuntime &operator=(const WifiRuntime &) = delete;

  // The product wires the embedded table here (korval::actifs::lireActif); taken at each start.
  void definirSourceActifs(SourceActifs source);

  std::int64_t maintenant() const;
  std::optional<std::filesystem::path> baseEtat() const;
  const OptionsRuntime &options() const { return m_options; }

  // Opens the listener and starts serving (serveur.hh): the LAN state, or the French error.
  // It takes the lock itself, and a start may wait for a stopping loop: never with it held.
  ResultatDemarrage demarrer(std::uint16_t port) EXCLUDES(m_verrou);
  // Clears the running flag; the listening loop ends at its next turn. Never takes the lock.
  void arreter();
  bool enMarche() const;

  // The state lock, to hold with plateforme::Garde around etat() and journaliser().
  plateforme::Verrou &verrou() RETURN_CAPABILITY(m_verrou) { return m_verrou; }
  EtatHoteWifi &etat() REQUIRES(m_verrou) { return m_etat; }
  // Runs fn(EtatHoteWifi &) with the lock held and returns what it returns (a value: the
  // state must not be reached once the lock is released).
  template <class F> auto avecEtat(F &&fn) EXCLUDES(m_verrou) {
    plateforme::Garde garde(m_verrou);
    return std::forward<F>(fn)(m_etat);
  }

  // Records what changed for the state file and returns the number to wait for (0: nothing
  // to wait for). `complete` asks for the whole file.
  std::uint64_t journaliser(const std::optional<std::filesystem::path> &base, bool complete = false) REQUIRES(m_verrou);
  // Returns once that write is on disk (true) or failed (false); waiting on the disk with
  // the lock held would stop every device and the shell meanwhile.
  bool attendreEcriture(std::uint64_t numero) EXCLUDES(m_verrou);
  // The last state-file write failed (full disk, folder gone): nothing more is on disk.
  bool ecritureEnEchec() const;
  // Every write made so far is on disk; the only wait on the disk allowed under the lock,
  // for a load that must read what was written.
  void viderEcritures();

private:
  OptionsRuntime m_options;
  plateforme::Verrou m_verrou;
  EtatHoteWifi m_etat GUARDED_BY(m_verrou);
  std::unique_ptr<EcrivainEtat> m_ecrivain;
  std::unique_ptr<Serveur> m_serveur;
};

} // namespace korval::lanhost
