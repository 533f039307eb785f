// The state file's writer: one thread that owns the disk, so no request and no command ever
// waits for I/O with the state lock held. Entries are numbered in the order they were made
// (under the lock) and written in that order; the entries waiting together share one append
// (group commit). A request answers only once its entry is on disk.
//
// The flush to disk of appended lines runs on a few flushing threads, each taking whatever
// has been appended when it starts, so that lines appended during one flush need not wait
// for it to end before their own begins: the system merges flushes that overlap, and the
// appends go on meanwhile. Since a flush covers everything written to the file before it
// began, entries are still known to be on disk in their order.
//
// Two kinds of entry: a line appended to "wifi_state.journal" (what changed since the last
// write), or the whole "wifi_state.json" (through a temporary file and a rename), after which
// the journal is emptied. After a failure every line is skipped until a whole file is written,
// since a line only makes sense over the state that precedes it.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace korval::lanhost {

class FichierOuvert;

inline constexpr std::size_t NB_FILS_SYNCHRONISATION = 4;
inline constexpr const char *NOM_FICHIER_ETAT = "wifi_state.json";
inline constexpr const char *NOM_JOURNAL_ETAT = "wifi_state.journal";

struct EntreeEtat {
  std::filesystem::path dossier; // holds both files
  bool complete = false;         // the whole file, or one journal line
  std::string texte;             // a journal line ends with "\n"
};

class EcrivainEtat {
public:
  EcrivainEtat() = default;
  ~EcrivainEtat(); // writes what is waiting, then stops
  EcrivainEtat(const EcrivainEtat &) = delete;
  EcrivainEtat &operator=(const EcrivainEtat &) = delete;

  // Its number, to wait for; the thread starts with the first entry.
  std::uint64_t soumettre(EntreeEtat entree);
  // Returns once the entry is on disk (true), or its write failed (false).
  bool attendre(std::uint64_t numero);
  // Returns once everything submitted so far is written.
  void vider();
  // A write failed since the last whole file: the next entry must be a whole file.
  bool enEchec() const { return m_echec.load(); }

private:
  void boucle();
  void synchroniser();
  // Appends the lines of entries up to `dernier` and hands them to the flushing threads.
  void ecrireLignes(const std::filesystem::path &dossier, const std::string &lignes, std::uint64_t premier,
                    std::uint64_t dernier);
  void ecrireComplet(const EntreeEtat &entree, std::uint64_t numero);
  // Entries up to `numero` are done: on disk, or skipped after a failure.
  void terminer(std::uint64_t numero);
  // Entries from `premier` to `dernier` did not reach the disk.
  void noterEchec(std::uint64_t premier, std::uint64_t dernier);

  std::mutex m_mutex;
  std::condition_variable m_travail, m_fait, m_a_synchroniser;
  std::deque<EntreeEtat> m_file;
  std::uint64_t m_soumis = 0, m_ecrit = 0;
  std::uint64_t m_pris = 0;                 // last entry taken by the writing thread
  std::uint64_t m_ajoute = 0;               // last entry whose line is appended (maybe not yet on disk)
  std::uint64_t m_demande = 0;              // last entry covered by a flush already begun
  std::shared_ptr<FichierOuvert> m_journal; // the journal as last appended to
  bool m_arret = false, m_arret_synchro = false;
  std::thread m_fil;
  std::vector<std::thread> m_synchros;
  std::atomic<bool> m_echec{false};
  std::deque<std::pair<std::uint64_t, std::uint64_t>> m_echouees; // the latest failed spans
};

} // namespace korval::lanhost
