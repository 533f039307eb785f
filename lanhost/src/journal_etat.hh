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
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "korval/plateforme/verrou.hh"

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
  std::uint64_t soumettre(EntreeEtat entree) EXCLUDES(m_verrou);
  // Returns once the entry is on disk (true), or its write failed (false).
  bool attendre(std::uint64_t numero) EXCLUDES(m_verrou);
  // Returns once everything submitted so far is written.
  void vider() EXCLUDES(m_verrou);
  // A write failed since the last whole file: the next entry must be a whole file.
  bool enEchec() const { return m_echec.load(); }

private:
  // The disk work runs without the lock, so that submitting and waiting never queue behind
  // a write.
  void boucle() EXCLUDES(m_verrou);
  void synchroniser() EXCLUDES(m_verrou);
  // Appends the lines of entries up to `dernier` and hands them to the flushing threads.
  void ecrireLignes(const std::filesystem::path &dossier, const std::string &lignes, std::uint64_t premier,
                    std::uint64_t dernier) EXCLUDES(m_verrou);
  void ecrireComplet(const EntreeEtat &entree, std::uint64_t numero) EXCLUDES(m_verrou);
  // Entries up to `numero` are done: on disk, or skipped after a failure.
  void terminer(std::uint64_t numero) EXCLUDES(m_verrou);
  // Entries from `premier` to `dernier` did not reach the disk.
  void noterEchec(std::uint64_t premier, std::uint64_t dernier) EXCLUDES(m_verrou);

  plateforme::Verrou m_verrou;
  plateforme::Condition m_travail, m_fait, m_a_synchroniser;
  std::deque<EntreeEtat> m_file GUARDED_BY(m_verrou);
  std::uint64_t m_soumis GUARDED_BY(m_verrou) = 0;
  std::uint64_t m_ecrit GUARDED_BY(m_verrou) = 0;
  std::uint64_t m_pris GUARDED_BY(m_verrou) = 0;    // last entry taken by the writing thread
  std::uint64_t m_ajoute GUARDED_BY(m_verrou) = 0;  // last entry whose line is appended (maybe not yet on disk)
  std::uint64_t m_demande GUARDED_BY(m_verrou) = 0; // last entry covered by a flush already begun
  std::shared_ptr<FichierOuvert> m_journal GUARDED_BY(m_verrou); // the journal as last appended to
  bool m_arret GUARDED_BY(m_verrou) = false;
  bool m_arret_synchro GUARDED_BY(m_verrou) = false;
  // Started by the first entry, joined by the destructor once nothing can submit any more.
  std::thread m_fil GUARDED_BY(m_verrou);
  std::vector<std::thread> m_synchros GUARDED_BY(m_verrou);
  std::atomic<bool> m_echec{false};
  std::deque<std::pair<std::uint64_t, std::uint64_t>> m_echouees GUARDED_BY(m_verrou); // the latest failed spans
};

} // namespace korval::lanhost
