// The LAN host's state: everything the API serves and records. Every member is read and
// written only under WifiRuntime's lock. JSON values are generic trees whose objects keep
// their members sorted by name, so every serialisation comes out in ascending byte order.
// Beside the written members sit three helpers the handlers keep in step: the window of
// applied operations, the session index by token, and what the next state-file write owes.
#pragma once
#include <array>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace korval::lanhost {

// Operation ids already applied, oldest first, each with the time it was applied. An id is
// kept for a session's whole life (24 h) so that any replay from a live session is known,
// whatever the other devices sent meanwhile; a hard cap bounds memory and the file.
class FenetreOperations {
public:
  bool contient(const std::string &op) const { return m_compte.count(op) != 0; }
  // Appends, then forgets what is older than the window or beyond the cap.
  void ajouter(std::string op, std::int64_t ms, std::int64_t maintenant);
  void elaguer(std::int64_t maintenant);
  void vider();
  std::size_t taille() const { return m_liste.size(); }
  const std::deque<std::pair<std::string, std::int64_t>> &liste() const { return m_liste; }
  std::vector<std::string> identifiants() const;

private:
  std::deque<std::pair<std::string, std::int64_t>> m_liste;
  std::unordered_map<std::string, std::uint32_t> m_compte; // a file may hold an id twice
};

// Sessions by token in constant time. Keyed by a secret-keyed digest of the token, so that
// where a token lands says nothing of any stored one; the stored token is then compared
// byte by byte without early exit. Sessions are only ever appended between two loads.
struct IndexSessions {
  std::unordered_map<std::uint64_t, std::vector<std::size_t>> positions;
  std::size_t indexees = 0;
  std::array<std::uint64_t, 2> cle{};
  bool cle_prete = false;
};

// What the next write of the state file owes to the disk since the last one.
struct SuiviEcriture {
  std::set<std::size_t> sessions_modifiees;
  std::size_t operations_non_ecrites = 0; // at the end of the window
  std::size_t mutations_ecrites = 0;      // at the front of the queue, on disk
  std::size_t mutations_tirees = 0;       // taken by pulls since the last write, still on disk
  bool complete_requise = true;           // whole file next (first write, after a load, a failure)
  std::filesystem::path dossier;          // folder of the last write
  std::size_t ajouts_depuis_complete = 0;
  std::uint64_t sequence = 0; // last journal entry made
};

// Serialised parts of the snapshot answer, built once per publication and per changed table,
// shared by every answer that sends them. A missing table entry is rebuilt when next asked.
struct CacheSnapshot {
  std::shared_ptr<const std::string> structure;
  std::map<std::string, std::shared_ptr<const std::string>> tables;
  std::shared_ptr<const std::string> tombstones;
  // The answer from "structure" to its end, in order; empty when something changed since.
  std::vector<std::shared_ptr<const std::string>> parties;
};

// Which records changed at which revision, so that a device holding revision R is sent only
// what changed since (delta.cc). `demarrage` is drawn once per process: publications raise
// the revision without writing the state file, so after a crash a revision number can come
// back with other contents, and a device's (demarrage, R) pair would then be wrong.
struct JournalDelta {
  struct Entree {
    std::uint64_t revision;
    std::string table, id;
  };
  std::string demarrage;            // empty until first used
  std::uint64_t base = 0;           // a delta can start from any revision in [base, revision]
  std::uint64_t revision_notee = 0; // the revision whose changes were last noted
  std::deque<Entree> entrees;       // revisions in increasing order
  std::uint64_t rev_structure = 0, rev_tombstones = 0;
  std::size_t taille_marqueurs = 0; // tombstones count at the last note, to see a change
  // Serialised delta answers (after the caller's part) for the current revision, by origin.
  std::uint64_t revision_cache = 0;
  std::map<std::uint64_t, std::shared_ptr<const std::string>> reponses;
};

// Failed sign-ins by account or by address, and until when further attempts are refused.
struct EchecsConnexion {
  std::uint32_t echecs = 0;
  std::uint32_t blocages = 0;
  std::int64_t bloque_jusqua = 0;
  std::int64_t dernier = 0;
};

// Sign-in guessing, beside the address counters: a device credential (issued at a sign-in,
// sent with the next ones) is judged on its own failures only, so that nobody else's wrong
// PINs keep it out; devices without one share counters per account and address, and a slow
// allowance per account across addresses. The owner may block a device (an address or a
// credential) that keeps failing.
struct QuotaCompte {
  double jetons = 0;
  std::int64_t maj = 0; // the allowance was last brought up to date then
};
struct TentativesAppareil {
  std::string identifiant; // account tried
  std::string appareil;    // its label, or its address
  std::string adresse;
  std::uint32_t echecs = 0; // since the last success
  std::int64_t dernier = 0;
};
struct GardeConnexion {
  std::map<std::string, EchecsConnexion> par_appareil;       // credential id
  std::map<std::string, EchecsConnexion> par_compte_adresse; // "account\naddress"
  std::map<std::string, QuotaCompte> quotas;                 // account
  std::map<std::string, QuotaCompte> sel_par_adresse;        // salt look-ups
  std::map<std::string, TentativesAppareil> tentatives;      // shown to the owner
  std::set<std::string> bloques;                             // "adresse:…" or "appareil:…"
};

struct EtatHoteWifi {
  std::string app_nom = "KORVAL";
  std::string app_version = "1.2.0";
  std::string identifiant_paquet = "com.korval.app";
  nlohmann::json structure = nlohmann::json::object();
  nlohmann::json comptes = nlohmann::json::array();
  nlohmann::json invitations = nlohmann::json::array();
  std::map<std::string, nlohmann::json> tables; // table name -> array of records
  nlohmann::json tombstones = nlohmann::json::array();
  nlohmann::json sessions = nlohmann::json::array();
  nlohmann::json mutations = nlohmann::json::array();
  FenetreOperations applied_op_uuids;
  std::string ip = "127.0.0.1";
  std::uint16_t port = 47820;
  std::uint64_t revision = 1;
  bool comptes_maj = false;
  bool invitations_maj = false;

  std::uint64_t connexions_refusees = 0; // closed at once because the host was full
  IndexSessions index_sessions;
  SuiviEcriture suivi_ecriture;
  CacheSnapshot cache;
  JournalDelta delta;
  std::map<std::string, EchecsConnexion> echecs_par_compte;
  std::map<std::string, EchecsConnexion> echecs_par_adresse;
  GardeConnexion garde;

  // Kept in the state file's whole writes. The host's secret keys the stand-in salt of an
  // unknown identifier and the device credentials; the instance names this host's numbering
  // of pending changes, so that a cursor confirmed to another state file drops nothing.
  std::string secret_hote;
  std::string instance;
  std::uint64_t sequence_mutations = 0; // the last number given to a pending change
  // The account and invitation lists the last pull handed over: the principal's copy is
  // newer than its own only once it confirmed, so the flags above stay until then.
  nlohmann::json comptes_tires, invitations_tires;
  bool disque_en_echec = false;        // the last state-file write failed
  std::int64_t dernier_elagage_ms = 0; // finished sessions last left the list
  std::size_t sessions_finies = 0;     // sessions ended by the cap since then
};

} // namespace korval::lanhost
