// The state file's writer: one thread that owns the disk, so no request and no command ever
// waits for I/O with the state lock held. Entries are numbered in the order they were made
// (under the lock) and written in that order; the entries waiting together share one append
// and one flush to disk (group commit). A request answers only once its entry is written.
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
#include <mutex>
#include <string>
#include <thread>

namespace korval::lanhost {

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
  // Returns once the entry is on disk, or its write failed (a failure changes no answer).
  void attendre(std::uint64_t numero);
  // Returns once everything submitted so far is written.
  void vider();
  // A write failed since the last whole file: the next entry must be a whole file.
  bool enEchec() const { return m_echec.load(); }

private:
  void boucle();
  void ecrireLignes(const std::filesystem::path &dossier, const std::string &lignes);
  void ecrireComplet(const EntreeEtat &entree);

  std::mutex m_mutex;
  std::condition_variable m_travail, m_fait;
  std::deque<EntreeEtat> m_file;
  std::uint64_t m_soumis = 0, m_ecrit = 0;
  bool m_arret = false;
  std::thread m_fil;
  std::atomic<bool> m_echec{false};
};

} // namespace korval::lanhost
