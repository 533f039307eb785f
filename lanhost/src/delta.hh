// Changes as changes: the journal of which records changed at which revision (JournalDelta),
// kept by publications and device changes, and the answer that hands a device only what
// changed since the revision it holds.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "api.hh"

namespace korval::lanhost {

// Beyond these, the oldest changes are forgotten (devices that old get the whole snapshot),
// and a publication changing more records at once counts as a republication of everything.
constexpr std::size_t MAX_ENTREES_DELTA = 20'000;
constexpr std::size_t MAX_CHANGEMENTS_PUBLICATION = 5'000;

using ChangementsTables = std::vector<std::pair<std::string, std::string>>; // table, id

// The per-start id, drawn (and the journal started at the current revision) on first use.
const std::string &preparerJournal(EtatHoteWifi &etat);

// The records that differ between two table maps (upserted or removed), or nullopt when they
// cannot be told apart record by record (a record without a text id, an id twice, too many).
std::optional<ChangementsTables> differencesTables(const std::map<std::string, Json> &avant,
                                                   const std::map<std::string, Json> &apres);

// After the revision was raised: what that revision changed. `changements` nullopt: the tables
// were replaced wholesale, no delta can cross this revision.
void noterRevision(EtatHoteWifi &etat, const std::optional<ChangementsTables> &changements, bool structure,
                   bool marqueurs);

// A device change, after its revision was raised (mutations.cc).
void noterChangementDelta(EtatHoteWifi &etat, const std::string &table, const std::string &id, bool suppression);

// The delta answer from revision `depuis`, from its "depuis" member to its end (the caller's
// part goes before it), or null when the journal cannot serve that revision.
std::shared_ptr<const std::string> partieDelta(EtatHoteWifi &etat, std::uint64_t depuis);

} // namespace korval::lanhost
