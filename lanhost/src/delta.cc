// The journal of changes (see delta.hh).
#include "delta.hh"

#include <algorithm>
#include <set>
#include <string_view>
#include <unordered_map>

#include "systeme.hh"

namespace korval::lanhost {

namespace {

const std::string *idTexte(const Json &e) {
  if (!e.is_object()) return nullptr;
  const auto it = e.find("id");
  return it != e.end() && it->is_string() ? &it->get_ref<const std::string &>() : nullptr;
}

void ajouterEntree(JournalDelta &j, std::uint64_t revision, std::string table, std::string id) {
  j.entrees.push_back({revision, std::move(table), std::move(id)});
  while (j.entrees.size() > MAX_ENTREES_DELTA) {
    j.base = std::max(j.base, j.entrees.front().revision);
    j.entrees.pop_front();
  }
}

} // namespace

const std::string &preparerJournal(EtatHoteWifi &etat) {
  JournalDelta &j = etat.delta;
  if (j.demarrage.empty()) {
    unsigned char octets[8];
    remplirAleatoire(octets, sizeof octets);
    static constexpr char HEX[] = "0123456789abcdef";
    for (const unsigned char o : octets) {
      j.demarrage += HEX[o >> 4];
      j.demarrage += HEX[o & 0x0F];
    }
    j.base = etat.revision;
    j.revision_notee = etat.revision;
    j.taille_marqueurs = etat.tombstones.size();
  }
  // A revision raised by a path that did not note what it changed: nothing before it is known.
  if (j.revision_notee != etat.revision) {
    j.base = etat.revision;
    j.entrees.clear();
    j.revision_notee = etat.revision;
  }
  return j.demarrage;
}

std::optional<ChangementsTables> differencesTables(const std::map<std::string, Json> &avant,
                                                   const std::map<std::string, Json> &apres) {
  ChangementsTables changes;
  static const Json VIDE = Json::array();
  std::set<std::string> noms;
  for (const auto &[nom, _] : avant) noms.insert(nom);
  for (const auto &[nom, _] : apres) noms.insert(nom);
  for (const auto &nom : noms) {
    const auto ia = avant.find(nom), ib = apres.find(nom);
    const Json &a = ia == avant.end() || !ia->second.is_array() ? VIDE : ia->second;
    const Json &b = ib == apres.end() || !ib->second.is_array() ? VIDE : ib->second;
    if (&a != &VIDE && &b != &VIDE && a.size() == b.size() && a == b) continue;
    std::unordered_map<std::string_view, const Json *> anciens;
    anciens.reserve(a.size());
    for (const auto &e : a) {
      const auto *id = idTexte(e);
      if (!id || !anciens.emplace(*id, &e).second) return std::nullopt;
    }
    std::unordered_map<std::string_view, bool> vus;
    vus.reserve(b.size());
    for (const auto &e : b) {
      const auto *id = idTexte(e);
      if (!id || !vus.emplace(*id, true).second) return std::nullopt;
      const auto it = anciens.find(*id);
      if (it == anciens.end() || *it->second != e) changes.emplace_back(nom, *id);
      if (it != anciens.end()) anciens.erase(it);
      if (changes.size() > MAX_CHANGEMENTS_PUBLICATION) return std::nullopt;
    }
    for (const auto &[id, _] : anciens) changes.emplace_back(nom, std::string(id));
    if (changes.size() > MAX_CHANGEMENTS_PUBLICATION) return std::nullopt;
  }
  return changes;
}

void noterRevision(EtatHoteWifi &etat, const std::optional<ChangementsTables> &changements, bool structure,
                   bool marqueurs) {
  JournalDelta &j = etat.delta;
  if (j.demarrage.empty()) return; // no device has a revision of this start yet
  if (j.revision_notee + 1 != etat.revision || !changements) {
    j.base = etat.revision;
    j.entrees.clear();
  } else {
    for (const auto &[table, id] : *changements) ajouterEntree(j, etat.revision, table, id);
  }
  if (structure) j.rev_structure = etat.revision;
  if (marqueurs || etat.tombstones.size() != j.taille_marqueurs) j.rev_tombstones = etat.revision;
  j.taille_marqueurs = etat.tombstones.size();
  j.revision_notee = etat.revision;
}

void noterChangementDelta(EtatHoteWifi &etat, const std::string &table, const std::string &id, bool suppression) {
  noterRevision(etat, ChangementsTables{{table, id}}, false, suppression);
}

std::shared_ptr<const std::string> partieDelta(EtatHoteWifi &etat, std::uint64_t depuis) {
  JournalDelta &j = etat.delta;
  preparerJournal(etat);
  if (depuis < j.base || depuis > etat.revision) return nullptr;
  if (j.revision_cache != etat.revision) {
    j.reponses.clear();
    j.revision_cache = etat.revision;
  }
  if (const auto it = j.reponses.find(depuis); it != j.reponses.end()) return it->second;

  std::map<std::string, std::set<std::string>> voulus;
  const auto debut = std::upper_bound(j.entrees.begin(), j.entrees.end(), depuis,
                                      [](std::uint64_t r, const JournalDelta::Entree &e) { return r < e.revision; });
  for (auto it = debut; it != j.entrees.end(); ++it) voulus[it->table].insert(it->id);
  Json tables = Json::object(), supprimes = Json::object();
  for (auto &[table, ids] : voulus) {
    Json ecrits = Json::array();
    if (const auto it = etat.tables.find(table); it != etat.tables.end() && it->second.is_array())
      for (const auto &e : it->second)
        if (const auto *id = idTexte(e); id && ids.erase(*id)) ecrits.push_back(e);
    if (!ecrits.empty()) tables[table] = std::move(ecrits);
    if (!ids.empty()) supprimes[table] = Json(ids);
  }
  Json corps{{"depuis", depuis},
             {"ok", true},
             {"revision", etat.revision},
             {"supprimes", std::move(supprimes)},
             {"tables", std::move(tables)}};
  if (j.rev_structure > depuis) corps["structure"] = etat.structure;
  if (j.rev_tombstones > depuis) corps["tombstones"] = etat.tombstones;
  std::string texte = serialiser(corps);
  texte.erase(0, 1); // the caller's part opens the object
  auto partie = std::make_shared<const std::string>(std::move(texte));
  j.reponses.emplace(depuis, partie);
  return partie;
}

} // namespace korval::lanhost
