/*
 * Tests accepterChangement, the host's handling of one change sent by a device, and the pull and
 * confirmation that hand accepted changes to the principal. Before each test the Changements
 * fixture opens three sessions on a Banc, one per role, and zeroes its write counter. Each test
 * then sends bodies through envoyer or upsert and reads the outcome straight from b.etat: tables,
 * tombstones, mutations, revision and the window of applied op_uuids. The cases cover the version
 * rule, how the host stamps records, replays, deletions and their markers, the order of the role
 * and parameter checks, the age and size limits of the op_uuid window, and pulling.
 */
#include <gtest/gtest.h>

#include "aide_test.hh"

using namespace korval::lanhost;
using namespace korval::lanhost::test;

namespace {

// Shared setup for every test below: one Banc and the three session tokens opened on it.
class Changements : public ::testing::Test {
protected:
  // The host state under test; the tests also set its clock (maintenant) and read its write
  // counter (ecritures).
  Banc b;
  // Session tokens for the three accounts: the expectations show gest acting as Gest.A and allowed
  // to delete, oper refused deletes, and lect refused every change.
  std::string gest, oper, lect;
  void SetUp() override {
    gest = b.connecter("gest.a", "c-gest", "mdp-c-gest");
    oper = b.connecter("oper", "c-oper");
    lect = b.connecter("lect", "c-lect");
    // Zeroed after the sign-ins, so the write counts the tests check start from the changes alone.
    b.ecritures = 0;
  }
  // The body is serialised to text, so every change goes through the same parsing as a real
  // request; each call gets a fresh context from b.ctx().
  Reponse envoyer(const std::string &jeton, const Json &corps) {
    auto c = b.ctx();
    return accepterChangement(c, jeton, serialiser(corps));
  }
  // When base is left empty, the body has no base_version member at all, which the nullopt case of
  // RegleDeVersion relies on; force is sent as given, so a string can be tried where a boolean is
  // expected.
  Reponse upsert(const std::string &op, Json record, std::optional<Json> base = {}, Json force = false) {
    Json corps{
        {"type", "upsert"}, {"table", "patients_dossiers"}, {"op_uuid", op}, {"record", record}, {"force", force}};
    if (base) corps["base_version"] = *base;
    return envoyer(gest, corps);
  }
  // Linear search of patients_dossiers; when no row matches it returns a static null Json, so
  // callers can index the result or test it with is_null.
  const Json &patient(const std::string &id) {
    for (const auto &r : b.etat.tables["patients_dossiers"])
      if (r["id"] == id) return r;
    static const Json vide;
    return vide;
  }
};

// Compares the whole serialised body, so any extra member in the refusal fails the test.
void attendreRefus(const Reponse &r, std::uint16_t code, const std::string &message) {
  EXPECT_EQ(r.code, code) << r.corps;
  EXPECT_EQ(r.corps, serialiser(Json{{"erreur", message}, {"ok", false}}));
}

} // namespace

// Each row: base_version, force, expected code, expected stored version. With the host at 3: base
// 3 gives 4, base 2 gives 409 unless force is the boolean true, base 7 gives 8, and no base or a
// non-integer base gives 4.
TEST_F(Changements, RegleDeVersion) {
  // The record p1 is at version 3 on the host.
  const struct {
    std::optional<Json> base;
    Json force;
    int code;
    int version;
  } cas[] = {
      {Json(3), false, 200, 4},      {Json(2), false, 409, 3},  {Json(2), true, 200, 4},    {Json(7), false, 200, 8},
      {std::nullopt, false, 200, 4}, {Json(2), "true", 409, 3}, {Json("2"), false, 200, 4}, // not an integer: no base
  };
  // A distinct op_uuid per case, so no case is answered as a replay of an earlier one.
  int n = 0;
  for (const auto &k : cas) {
    // Reset on every pass because each accepted case raises the stored version.
    b.etat.tables["patients_dossiers"][0]["version_enregistrement"] = 3;
    const auto revision = b.etat.revision;
    const auto r = upsert("op-" + std::to_string(n++), Json{{"id", "p1"}, {"nom", "X"}}, k.base, k.force);
    ASSERT_EQ(r.code, k.code) << r.corps;
    EXPECT_EQ(patient("p1")["version_enregistrement"], k.version);
    // A conflict returns the host's current record and revision and leaves the revision unchanged.
    if (k.code == 409) {
      EXPECT_EQ(r.corps, serialiser(Json{{"conflict", true},
                                         {"current", patient("p1")},
                                         {"erreur", "Conflit de version : cette fiche a été modifiée ailleurs."},
                                         {"ok", false},
                                         {"revision", revision}}));
      EXPECT_EQ(b.etat.revision, revision);
    } else {
      // An accepted change returns the stored record and raises the revision by exactly one.
      EXPECT_EQ(Json::parse(r.corps)["record"], patient("p1"));
      EXPECT_EQ(b.etat.revision, revision + 1);
    }
  }
}

// A new record p9: the device's version 40 and base 12 give way to version 1, est_formation true
// is stored as false, and both timestamps come from b.maintenant.
TEST_F(Changements, TamponnageDeLEnregistrement) {
  b.maintenant = T0;
  auto r = upsert("o-nouveau",
                  Json{{"id", "p9"}, {"est_exemple", true}, {"est_formation", true}, {"version_enregistrement", 40}},
                  Json(12));
  ASSERT_EQ(r.code, 200);
  EXPECT_EQ(
      Json::parse(r.corps),
      Json::parse(
          R"({"ok":true,"record":{"cree_le":"2026-03-09T07:05:01.042Z","est_exemple":true,"est_formation":false,)"
          R"("id":"p9","modifie_le":"2026-03-09T07:05:01.042Z","op_uuid":"o-nouveau","version_enregistrement":1},"revision":3})"));

  // Editing p1 a minute later replaces the record with what the device sent; only cree_le is taken
  // from the host's copy.
  b.maintenant = T0 + 60'000;
  r = upsert("o-edition", Json{{"id", "p1"}, {"prenom", "Jean"}, {"cree_le", "autre"}});
  const Json &p1 = patient("p1");
  EXPECT_EQ(p1["cree_le"], "2026-01-01T00:00:00.000Z"); // the host keeps its creation time
  EXPECT_EQ(p1["modifie_le"], "2026-03-09T07:06:01.042Z");
  EXPECT_FALSE(p1.contains("nom")); // members the device left out disappear
  EXPECT_EQ(p1["prenom"], "Jean");
  EXPECT_EQ(b.ecritures, 2);
  // The pull lists both changes; the second carries the record exactly as stored and the user
  // Gest.A.
  Json tirage = tirerChangements(b.etat, b.maintenant);
  ASSERT_EQ(tirage["mutations"].size(), 2u);
  for (auto &m : tirage["mutations"]) m.erase("seq"); // the host's numbering, checked in Tirage
  EXPECT_EQ(tirage["mutations"][1], (Json{{"op_uuid", "o-edition"},
                                          {"record", p1},
                                          {"table", "patients_dossiers"},
                                          {"type", "upsert"},
                                          {"utilisateur", "Gest.A"}}));
}

// The second send of the same op_uuid is answered idempotent with the current revision and adds no
// mutation; a third, sent after a pull, is still recognised.
TEST_F(Changements, OperationRejoueeAppliqueeUneFois) {
  const Json corps{{"type", "upsert"}, {"table", "t"}, {"op_uuid", "o1"}, {"record", {{"id", "a"}}}};
  ASSERT_EQ(envoyer(oper, corps).code, 200);
  const auto revision = b.etat.revision;
  const auto r = envoyer(oper, corps);
  EXPECT_EQ(r.corps, R"({"idempotent":true,"ok":true,"revision":)" + std::to_string(revision) + "}");
  EXPECT_EQ(b.etat.mutations.size(), 1u);
  tirerChangements(b.etat, b.maintenant);
  EXPECT_EQ(Json::parse(envoyer(oper, corps).corps)["idempotent"], true); // still known after the pull
}

// Deleting an id the table does not hold still succeeds and leaves a tombstone stamped with the
// time and the user.
TEST_F(Changements, SuppressionEtMarqueurs) {
  b.maintenant = T0;
  auto r =
      envoyer(gest, Json{{"type", "delete"}, {"table", "patients_dossiers"}, {"op_uuid", "d1"}, {"id", "inexistant"}});
  EXPECT_EQ(r.corps, R"({"ok":true,"revision":3})");
  EXPECT_EQ(
      b.etat.tombstones,
      Json::parse(
          R"([{"deleted_at":"2026-03-09T07:05:01.042Z","deleted_by":"Gest.A","id":"inexistant","table":"patients_dossiers"}])"));
  EXPECT_EQ(
      b.etat.mutations[0],
      Json::parse(
          R"({"id":"inexistant","op_uuid":"d1","seq":1,"table":"patients_dossiers","type":"delete","utilisateur":"Gest.A"})"));
  envoyer(gest, Json{{"type", "delete"}, {"table", "patients_dossiers"}, {"op_uuid", "d2"}, {"id", "inexistant"}});
  // A second delete of the same table and id replaces its tombstone instead of adding one.
  EXPECT_EQ(b.etat.tombstones.size(), 1u); // replaced, not doubled
  envoyer(gest, Json{{"type", "delete"}, {"table", "absente"}, {"op_uuid", "d3"}, {"id", "x"}});
  // A delete on an absent table leaves a tombstone but creates no table.
  EXPECT_FALSE(b.etat.tables.count("absente"));
  // Upserting the deleted id removes its tombstone, leaving only the one for table absente.
  upsert("u1", Json{{"id", "inexistant"}});
  EXPECT_EQ(b.etat.tombstones.size(), 1u);
  EXPECT_EQ(b.etat.tombstones[0]["table"], "absente");
  envoyer(gest, Json{{"type", "delete"}, {"table", "patients_dossiers"}, {"op_uuid", "d4"}, {"id", "p1"}});
  EXPECT_TRUE(patient("p1").is_null());
}

// The rows follow the order of the checks: a reader is refused before the body is parsed, so "pas
// du json" gives 403 for lect but 400 for oper; an operator's delete is refused before its
// parameters are checked; then come table and op_uuid, the exact type text, the record object, a
// string id, a non-empty delete id, and the cash-closing table.
TEST_F(Changements, RolesEtParametresDansLOrdre) {
  const struct {
    std::string *jeton;
    const char *corps;
    std::uint16_t code;
    const char *message;
  } cas[] = {
      {&lect, R"({"type":"upsert","table":"t","op_uuid":"x","record":{"id":"a"}})", 403,
       "Rôle Lecteur : accès strictement en lecture seule."},
      {&lect, "pas du json", 403, "Rôle Lecteur : accès strictement en lecture seule."},
      {&oper, R"({"type":"delete","table":"t","op_uuid":"x","id":"a"})", 403,
       "Rôle Opérateur : suppression réservée au Gestionnaire ou au Propriétaire."},
      {&oper, R"({"type":"delete","table":"","op_uuid":""})", 403,
       "Rôle Opérateur : suppression réservée au Gestionnaire ou au Propriétaire."},
      {&oper, "pas du json", 400, "Paramètres de mutation incomplets (table/op_uuid)."},
      {&oper, R"({"type":"upsert","table":"t","record":{"id":"a"}})", 400,
       "Paramètres de mutation incomplets (table/op_uuid)."},
      {&oper, R"({"type":"UPSERT","table":"t","op_uuid":"x"})", 400, "Type de mutation inconnu."},
      {&oper, R"({"type":"upsert","table":"t","op_uuid":"x","record":[1]})", 400, "Enregistrement manquant."},
      {&oper, R"({"type":"upsert","table":"t","op_uuid":"x","record":{"id":5}})", 400,
       "Identifiant d'enregistrement manquant."},
      {&gest, R"({"type":"delete","table":"t","op_uuid":"x","id":""})", 400, "Identifiant à supprimer manquant."},
      {&oper, R"({"type":"upsert","table":"clotures_caisse","op_uuid":"x","record":{"id":"c"}})", 403,
       "Rôle Opérateur : la clôture de caisse est réservée au Gestionnaire ou au Propriétaire."},
  };
  const auto revision = b.etat.revision;
  for (const auto &k : cas) {
    auto c = b.ctx();
    attendreRefus(accepterChangement(c, *k.jeton, k.corps), k.code, k.message);
  }
  // No refusal leaves a trace: no mutation, no applied op_uuid, no new revision, no write.
  EXPECT_TRUE(b.etat.mutations.empty());
  EXPECT_EQ(b.etat.applied_op_uuids.taille(), 0u);
  EXPECT_EQ(b.etat.revision, revision);
  EXPECT_EQ(b.ecritures, 0);
  // Op_uuid "x", sent in every refused row, is accepted afterwards, so no refusal recorded it.
  EXPECT_EQ(envoyer(oper, Json{{"type", "upsert"}, {"table", "t"}, {"op_uuid", "x"}, {"record", {{"id", "a"}}}}).code,
            200);
}

// A published snapshot changes the role of an account whose session is already open; with no role
// text, the account is treated as a reader.
TEST_F(Changements, RoleChangeParUnePublication) {
  ASSERT_EQ(envoyer(gest, Json{{"type", "delete"}, {"table", "t"}, {"op_uuid", "a"}, {"id", "z"}}).code, 200);
  Json snap = snapshotDeBase();
  snap["comptes"][0]["role"] = "lecteur";
  appliquerSnapshot(b.etat, snap);
  attendreRefus(envoyer(gest, Json{{"type", "delete"}, {"table", "t"}, {"op_uuid", "b"}, {"id", "z"}}), 403,
                "Rôle Lecteur : accès strictement en lecture seule.");
  snap["comptes"][0].erase("role"); // no role text counts as a reader here
  appliquerSnapshot(b.etat, snap);
  EXPECT_EQ(envoyer(gest, Json{{"type", "upsert"}, {"table", "t"}, {"op_uuid", "c"}, {"record", {{"id", "z"}}}}).code,
            403);
}

// Every id is known for a session's whole life, however many changes the other devices
// sent meanwhile; then it is forgotten by age, and the window never passes its cap.
TEST_F(Changements, FenetreDesOperationsParAge) {
  const auto envoyerUpsert = [&](const std::string &op) {
    return envoyer(oper, Json{{"type", "upsert"}, {"table", "t"}, {"op_uuid", op}, {"record", {{"id", "r"}}}});
  };
  // 1501 changes from one session, all within the window's age.
  for (int i = 0; i <= 1500; ++i) ASSERT_EQ(envoyerUpsert("op" + std::to_string(i)).code, 200);
  // Nothing was dropped, so MAX_OP_UUIDS_APPLIQUES is above 1501.
  EXPECT_EQ(b.etat.applied_op_uuids.taille(), 1501u);
  EXPECT_EQ(Json::parse(envoyerUpsert("op0").corps)["idempotent"], true);
  envoyer(gest, Json{{"type", "delete"}, {"table", "t"}, {"op_uuid", "del"}, {"id", "r"}});
  // The newest id is appended at the end of liste().
  EXPECT_EQ(b.etat.applied_op_uuids.liste().back().first, "del");

  // Past the window's age a new session is opened and used for the next change.
  b.maintenant = T0 + DUREE_FENETRE_OPERATIONS_MS + 1;
  ASSERT_EQ(envoyer(b.connecter("oper", "c-oper"),
                    Json{{"type", "upsert"}, {"table", "t"}, {"op_uuid", "tard"}, {"record", {{"id", "r"}}}})
                .code,
            200);
  // Only tard remains: every older id was dropped by age when it arrived.
  EXPECT_EQ(b.etat.applied_op_uuids.taille(), 1u); // older than a session can live: forgotten

  FenetreOperations f;
  // Ten adds beyond the cap: the ten oldest, o0 to o9, are dropped first.
  for (std::size_t i = 0; i < MAX_OP_UUIDS_APPLIQUES + 10; ++i) f.ajouter("o" + std::to_string(i), T0, T0);
  EXPECT_EQ(f.taille(), MAX_OP_UUIDS_APPLIQUES);
  EXPECT_FALSE(f.contient("o9"));
  EXPECT_TRUE(f.contient("o10"));
}

// A pull can be repeated and returns the same changes until the cursor is confirmed; a cursor from
// another host confirms nothing.
TEST_F(Changements, Tirage) {
  upsert("o1", Json{{"id", "p1"}});
  const Json premier = tirerChangements(b.etat, b.maintenant);
  EXPECT_EQ(premier["mutations"].size(), 1u);
  // With no account change since the sessions opened, comptes_maj is null; sessions lists the
  // three sessions from SetUp.
  EXPECT_TRUE(premier["comptes_maj"].is_null());
  EXPECT_EQ(premier["sessions"].size(), 3u);
  // Kept until the principal confirms the cursor, then gone; a cursor of another host drops nothing.
  EXPECT_EQ(tirerChangements(b.etat, b.maintenant)["mutations"], premier["mutations"]);
  EXPECT_EQ(confirmerChangements(b.etat, "autre:99"), 0u);
  EXPECT_EQ(confirmerChangements(b.etat, premier["curseur"].get<std::string>()), 1u);
  upsert("o2", Json{{"id", "p2"}});
  const Json second = tirerChangements(b.etat, b.maintenant);
  ASSERT_EQ(second["mutations"].size(), 1u);
  EXPECT_EQ(second["mutations"][0]["op_uuid"], "o2");
  // Numbering carries on at 2 after the confirmation instead of starting over.
  EXPECT_EQ(second["mutations"][0]["seq"], 2);
  // The count stays at the two changes across both pulls and the confirmation.
  EXPECT_EQ(b.ecritures, 2); // one per change; the pull writes nothing
}

// A table stored as an object is replaced by an array holding the new record.
TEST_F(Changements, TableQuiNEstPasUnTableau) {
  b.etat.tables["bizarre"] = Json{{"a", 1}};
  EXPECT_EQ(
      envoyer(oper, Json{{"type", "upsert"}, {"table", "bizarre"}, {"op_uuid", "z"}, {"record", {{"id", "r"}}}}).code,
      200);
  ASSERT_TRUE(b.etat.tables["bizarre"].is_array());
  EXPECT_EQ(b.etat.tables["bizarre"][0]["id"], "r");
}
