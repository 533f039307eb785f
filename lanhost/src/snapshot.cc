// Publication and the snapshot answer. A publication is parsed once and taken apart outside
// the lock (members moved, not copied); under the lock it is swapped in and the pending
// changes laid over it. The tables are serialised on the first snapshot request after a
// publication, not by the publication: the principal publishes far more often than a device
// asks for the whole data, and a publication must not keep the principal waiting. The
// answer's shared parts are rebuilt only for what changed, so a snapshot request costs the
// account's own part and a gathered write.
#include <algorithm>

#include "api.hh"
#include "delta.hh"
#include "index_sessions.hh"
#include "publication.hh"

namespace korval::lanhost {

namespace {

std::shared_ptr<const std::string> partage(std::string texte) {
  return std::make_shared<const std::string>(std::move(texte));
}

bool idTexteEgal(const Json &e, const Json &id) {
  return e.is_object() && e.contains("id") && e["id"].is_string() && e["id"] == id;
}

} // namespace

std::set<std::string> rejouerChangements(std::map<std::string, Json> &tables, const Json &mutations) {
  std::set<std::string> touchees;
  for (const auto &m : mutations) {
    const std::string table = lireTexte(m, "table");
    if (table.empty()) continue;
    auto &entree = tables.try_emplace(table, Json::array()).first->second;
    if (!entree.is_array()) continue;
    touchees.insert(table);
    const std::string type = lireTexte(m, "type");
    if (type == "upsert") {
      if (!m.contains("record")) continue;
      const Json &record = m["record"];
      const bool idTexte = record.is_object() && record.contains("id") && record["id"].is_string();
      auto it = entree.end();
      if (idTexte)
        it = std::find_if(entree.begin(), entree.end(), [&](const Json &e) { return idTexteEgal(e, record["id"]); });
      if (it != entree.end())
        *it = record;
      else
        entree.push_back(record);
    } else if (type == "delete") {
      const Json id = lireTexte(m, "id");
      auto &tableau = entree.get_ref<Json::array_t &>();
      tableau.erase(std::remove_if(tableau.begin(), tableau.end(), [&](const Json &e) { return idTexteEgal(e, id); }),
                    tableau.end());
    }
  }
  return touchees;
}

PublicationPreparee preparerPublication(Json snapshot) {
  PublicationPreparee p;
  if (!snapshot.is_object()) return p;
  const auto prendre = [&](const char *nom) -> std::optional<Json> {
    const auto it = snapshot.find(nom);
    if (it == snapshot.end()) return std::nullopt;
    return std::move(*it);
  };
  if (auto v = prendre("app_nom"); v && v->is_string()) p.app_nom = v->get<std::string>();
  if (auto v = prendre("app_version"); v && v->is_string()) p.app_version = v->get<std::string>();
  if (auto v = prendre("identifiant_paquet"); v && v->is_string()) p.identifiant_paquet = v->get<std::string>();
  if (auto v = prendre("structure"); v && v->is_object()) {
    p.structure_serialisee = partage(serialiser(*v));
    p.structure = std::move(*v);
  }
  if (auto v = prendre("comptes"); v && v->is_array()) p.comptes = std::move(*v);
  if (auto v = prendre("invitations"); v && v->is_array()) p.invitations = std::move(*v);
  if (auto v = prendre("tables"); v && v->is_object()) {
    p.tables.emplace();
    for (auto &[nom, valeur] : v->get_ref<Json::object_t &>()) p.tables->emplace(nom, std::move(valeur));
  }
  if (auto v = prendre("tombstones"); v && v->is_array()) {
    p.tombstones_serialisees = partage(serialiser(*v));
    p.tombstones = std::move(*v);
  }
  return p;
}

void appliquerPublication(EtatHoteWifi &etat, PublicationPreparee &p) {
  // The revision moves only when what the host holds changes: the principal publishes every
  // cycle, and a device that holds the current revision is then answered "not modified".
  bool change = false;
  const auto remplacer = [&](std::optional<std::string> &nouveau, std::string &actuel) {
    if (!nouveau) return;
    change = change || *nouveau != actuel;
    actuel = std::move(*nouveau);
  };
  remplacer(p.app_nom, etat.app_nom);
  remplacer(p.app_version, etat.app_version);
  remplacer(p.identifiant_paquet, etat.identifiant_paquet);
  const bool structureChangee = p.structure && *p.structure != etat.structure;
  if (structureChangee) {
    std::swap(etat.structure, *p.structure);
    std::swap(etat.cache.structure, p.structure_serialisee);
  }
  if (p.comptes && !etat.comptes_maj) {
    change = change || *p.comptes != etat.comptes;
    std::swap(etat.comptes, *p.comptes);
    std::map<std::string, bool> actifs; // id -> actif, first account of that id
    for (const auto &c : etat.comptes)
      if (c.is_object() && c.contains("id") && c["id"].is_string())
        actifs.try_emplace(c["id"].get<std::string>(), estVrai(c, "actif"));
    for (std::size_t i = 0; i < etat.sessions.size(); ++i) {
      Json &s = etat.sessions[i];
      if (!s.is_object()) continue;
      const auto it = actifs.find(lireTexte(s, "compte_id"));
      if (it == actifs.end() || !it->second) {
        if (!estVrai(s, "revoquee")) marquerSession(etat, i);
        s["revoquee"] = true;
      }
    }
  }
  if (p.invitations && !etat.invitations_maj) {
    change = change || *p.invitations != etat.invitations;
    etat.invitations = std::move(*p.invitations);
  }
  // The old values are swapped into `p`, which the caller destroys after the lock is released.
  std::optional<ChangementsTables> changements = ChangementsTables{};
  if (p.tables) {
    // Changes not yet pulled stay visible over a publication that predates them.
    rejouerChangements(*p.tables, etat.mutations);
    changements = differencesTables(etat.tables, *p.tables);
    std::swap(etat.tables, *p.tables);
    if (!changements || !changements->empty()) {
      // The old serialised tables leave with `p`; the new ones are made when first asked for.
      std::swap(etat.cache.tables, p.tables_serialisees);
      etat.cache.tables.clear();
    }
  }
  const bool marqueursChanges = p.tombstones && *p.tombstones != etat.tombstones;
  if (marqueursChanges) {
    std::swap(etat.tombstones, *p.tombstones);
    std::swap(etat.cache.tombstones, p.tombstones_serialisees);
  }
  const bool tablesChangees = !changements || !changements->empty();
  if (!change && !structureChangee && !tablesChangees && !marqueursChanges) return;
  if (structureChangee || tablesChangees || marqueursChanges) etat.cache.parties.clear();
  ++etat.revision;
  noterRevision(etat, changements, structureChangee, marqueursChanges);
}

void appliquerSnapshot(EtatHoteWifi &etat, const Json &snapshot) {
  auto p = preparerPublication(snapshot);
  appliquerPublication(etat, p);
}

void invaliderCacheSnapshot(EtatHoteWifi &etat) { etat.cache = CacheSnapshot{}; }

void completerCacheSnapshot(EtatHoteWifi &etat) {
  CacheSnapshot &c = etat.cache;
  if (!c.parties.empty()) return;
  if (!c.structure) c.structure = partage(serialiser(etat.structure));
  if (!c.tombstones) c.tombstones = partage(serialiser(etat.tombstones));
  for (auto it = c.tables.begin(); it != c.tables.end();)
    it = etat.tables.count(it->first) ? std::next(it) : c.tables.erase(it);
  std::string separateur = ",\"tables\":{";
  c.parties.push_back(c.structure);
  bool premiere = true;
  for (const auto &[nom, valeur] : etat.tables) {
    auto &serialisee = c.tables[nom];
    if (!serialisee) serialisee = partage(serialiser(valeur));
    if (!premiere) separateur += ',';
    premiere = false;
    separateur += serialiser(Json(nom));
    separateur += ':';
    c.parties.push_back(partage(std::move(separateur)));
    separateur.clear();
    c.parties.push_back(serialisee);
  }
  separateur += "},\"tombstones\":";
  c.parties.push_back(partage(std::move(separateur)));
  c.parties.push_back(c.tombstones);
  c.parties.push_back(partage("}"));
}

} // namespace korval::lanhost
