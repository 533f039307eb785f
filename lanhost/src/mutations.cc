// Change intake (POST /api/wifi/mutate) and the principal's pull. Checks run in a fixed
// order (session, role, parameters, replay, type) and a refusal changes nothing but what
// the session check records. Called with the state lock held (see api.hh).
#include <algorithm>

#include "api.hh"
#include "delta.hh"
#include "garde.hh"

namespace korval::lanhost {

namespace {

constexpr std::string_view MESSAGE_CONFLIT = "Conflit de version : cette fiche a été modifiée ailleurs.";

bool idEgal(const Json &element, const std::string &id) {
  if (!element.is_object()) return false;
  const auto it = element.find("id");
  return it != element.end() && it->is_string() && it->get_ref<const std::string &>() == id;
}

void retirerMarqueurs(Json &tombstones, const std::string &table, const std::string &id) {
  if (!tombstones.is_array()) {
    tombstones = Json::array();
    return;
  }
  Json reste = Json::array();
  for (auto &m : tombstones)
    if (!(lireTexte(m, "table") == table && idEgal(m, id))) reste.push_back(std::move(m));
  tombstones = std::move(reste);
}

// The window stays bounded whichever kind of change grew it; the change's table and the
// markers have moved, so their shared serialisations are rebuilt when next asked.
void noterChangement(EtatHoteWifi &etat, const std::string &op, const std::string &table, std::int64_t maintenant) {
  etat.applied_op_uuids.ajouter(op, maintenant, maintenant);
  ++etat.suivi_ecriture.operations_non_ecrites;
  etat.cache.tables.erase(table);
  etat.cache.tombstones.reset();
  etat.cache.parties.clear();
}

} // namespace

Reponse accepterChangement(ContexteApi &ctx, std::string_view jeton, std::string_view corps) {
  EtatHoteWifi &etat = ctx.etat;
  auto auth = authentifierSession(etat, jeton, ctx.maintenant);
  if (!auth.ok) return refus(auth.code, auth.message);

  const Json &compte = auth.compte;
  const std::string role = compte.contains("role") && compte["role"].is_string() ? compte["role"].get<std::string>()
                                                                                 : std::string("lecteur");
  const std::string utilisateur = compte.contains("identifiant") && compte["identifiant"].is_string()
                                      ? compte["identifiant"].get<std::string>()
                                      : std::string("collab");

  auto analyse = analyserCorps(corps);
  const Json body = analyse && analyse->is_object() ? std::move(*analyse) : Json::object();
  const std::string table = lireTexte(body, "table"), op = lireTexte(body, "op_uuid"), type = lireTexte(body, "type");
  const bool force = estVrai(body, "force");

  if (role == "lecteur") return refus(403, "Rôle Lecteur : accès strictement en lecture seule.");
  if (type == "delete" && role == "operateur")
    return refus(403, "Rôle Opérateur : suppression réservée au Gestionnaire ou au Propriétaire.");
  if (table.empty() || op.empty()) return refus(400, "Paramètres de mutation incomplets (table/op_uuid).");
  // The day's cash close is a manager's act: an operator records payments but never closes.
  if (table == "clotures_caisse" && role == "operateur")
    return refus(403, "Rôle Opérateur : la clôture de caisse est réservée au Gestionnaire ou au Propriétaire.");
  if (etat.applied_op_uuids.contient(op)) {
    // Answered 503 before, maybe still only in memory: the write that follows a failure
    // carries the whole state, so its success is what makes this replay's 200 true.
    if (etat.disque_en_echec && ctx.enregistrer) ctx.enregistrer();
    return reponseJson(200, Json{{"idempotent", true}, {"ok", true}, {"revision", etat.revision}});
  }

  const std::string horodatage = horodatageIso(ctx.maintenant);

  if (type == "upsert") {
    const auto itRecord = body.find("record");
    if (itRecord == body.end() || !itRecord->is_object()) return refus(400, "Enregistrement manquant.");
    const std::string id = lireTexte(*itRecord, "id");
    if (id.empty()) return refus(400, "Identifiant d'enregistrement manquant.");
    const auto base = membreEntierNonNegatif(body, "base_version");

    Json &entree = etat.tables[table];
    // Publications always carry arrays; anything else under that name cannot hold records.
    if (!entree.is_array()) entree = Json::array();
    const auto existant = std::find_if(entree.begin(), entree.end(), [&](const Json &e) { return idEgal(e, id); });

    std::uint64_t version = 1;
    std::string creeLe = horodatage;
    if (existant != entree.end()) {
      const std::uint64_t courante = membreEntierNonNegatif(*existant, "version_enregistrement").value_or(1);
      if (base && !force && *base < courante)
        return reponseJson(409, Json{{"conflict", true},
                                     {"current", *existant},
                                     {"erreur", std::string(MESSAGE_CONFLIT)},
                                     {"ok", false},
                                     {"revision", etat.revision}});
      const std::uint64_t plusGrande = base ? std::max(courante, *base) : courante;
      version = plusGrande == UINT64_MAX ? UINT64_MAX : plusGrande + 1;
      const auto itCree = existant->find("cree_le");
      if (itCree != existant->end() && itCree->is_string()) creeLe = itCree->get<std::string>();
    }

    Json record = *itRecord;
    record["version_enregistrement"] = version;
    record["op_uuid"] = op;
    record["cree_le"] = creeLe;
    record["modifie_le"] = horodatage;
    record["est_formation"] = false;
    if (existant != entree.end())
      *existant = record;
    else
      entree.push_back(record);

    retirerMarqueurs(etat.tombstones, table, id);
    noterChangement(etat, op, table, ctx.maintenant);
    etat.mutations.push_back(Json{{"op_uuid", op},
                                  {"record", record},
                                  {"seq", ++etat.sequence_mutations},
                                  {"table", table},
                                  {"type", "upsert"},
                                  {"utilisateur", utilisateur}});
    ++etat.revision;
    noterChangementDelta(etat, table, id, false);
    if (ctx.enregistrer) ctx.enregistrer();
    return reponseJson(200, Json{{"ok", true}, {"record", std::move(record)}, {"revision", etat.revision}});
  }

  if (type == "delete") {
    const std::string id = lireTexte(body, "id");
    if (id.empty()) return refus(400, "Identifiant à supprimer manquant.");
    if (const auto it = etat.tables.find(table); it != etat.tables.end() && it->second.is_array()) {
      Json reste = Json::array();
      for (auto &e : it->second)
        if (!idEgal(e, id)) reste.push_back(std::move(e));
      it->second = std::move(reste);
    }
    retirerMarqueurs(etat.tombstones, table, id);
    etat.tombstones.push_back(
        Json{{"deleted_at", horodatage}, {"deleted_by", utilisateur}, {"id", id}, {"table", table}});
    noterChangement(etat, op, table, ctx.maintenant);
    etat.mutations.push_back(Json{{"id", id},
                                  {"op_uuid", op},
                                  {"seq", ++etat.sequence_mutations},
                                  {"table", table},
                                  {"type", "delete"},
                                  {"utilisateur", utilisateur}});
    ++etat.revision;
    noterChangementDelta(etat, table, id, true);
    if (ctx.enregistrer) ctx.enregistrer();
    return reponseJson(200, Json{{"ok", true}, {"revision", etat.revision}});
  }

  return refus(400, "Type de mutation inconnu.");
}

Json tirerChangements(EtatHoteWifi &etat, std::int64_t maintenant) {
  // The changes stay here, in memory and on disk, until the principal confirms it has
  // stored them (confirmerChangements): a crash of either side in between loses nothing.
  // The lists too: their flags (which keep a publication from writing over them) stay until
  // the principal confirms it stored the copy handed over here.
  Json comptes = nullptr, invitations = nullptr;
  if (etat.comptes_maj) comptes = etat.comptes_tires = etat.comptes;
  if (etat.invitations_maj) invitations = etat.invitations_tires = etat.invitations;
  return Json{{"comptes_maj", std::move(comptes)},
              {"curseur", curseurChangements(etat)},
              {"ecriture_impossible", etat.disque_en_echec},
              {"invitations_maj", std::move(invitations)},
              {"mutations", etat.mutations},
              {"revision", etat.revision},
              {"sessions", sessionsActives(etat, maintenant)},
              {"tentatives", tentativesAMontrer(etat)}};
}

} // namespace korval::lanhost
