/*
 * Drives the Wi-Fi host's handlers and state functions directly on an EtatHoteWifi, with no
 * network. These are salt lookup, invitation joining, sign-in, logout, snapshot reading and
 * accepting changes, plus the publication cycle appliquerSnapshot, tirerChangements and
 * confirmerChangements. Banc holds a prepared state with accounts such as oper, gest.a, neuf and
 * parti and the invitation code 123456. It also holds a clock in maintenant starting at T0 and a
 * count of state-file writes in ecritures. Its ctx() builds the request context the handlers take.
 */
#include <gtest/gtest.h>

#include <functional>

#include "aide_test.hh"

using namespace korval::lanhost;
using namespace korval::lanhost::test;

namespace {
// Parses the whole text of an answer as JSON.
Json corps(const Reponse &r) { return Json::parse(r.texte()); }
// Checks a refusal: the status code, the JSON content type, and a body equal to serialising erreur
// then ok:false.
void attendreRefus(const Reponse &r, std::uint16_t code, const std::string &message) {
  EXPECT_EQ(r.code, code) << r.corps;
  EXPECT_EQ(r.type, "application/json; charset=utf-8");
  EXPECT_EQ(r.corps, serialiser(Json{{"erreur", message}, {"ok", false}}));
}
} // namespace

TEST(Info, SansStructureNiJeton) {
  // A default-built state reports revision 1 and default names, and asks for no token.
  EtatHoteWifi etat;
  EXPECT_EQ(
      routeInfo(etat).corps,
      R"({"app_nom":"KORVAL","app_version":"1.2.0","mode_principal":true,"revision":1,"structure_nom":"Mon Entreprise"})");
  Banc b;
  EXPECT_EQ(corps(routeInfo(b.etat))["structure_nom"], "Clinique Espoir");
}

TEST(Sel, RechercheEtRefus) {
  Banc b;
  // Only the first identifiant is used. It is percent-decoded, trimmed and lowercased to gest.a,
  // and the later identifiant=oper is ignored.
  auto r = routeSalt(b.etat, "x=1&identifiant=%20GEST.a%20&identifiant=oper");
  EXPECT_EQ(r.corps, R"({"a_mot_de_passe":true,"ok":true,"premier_acces":false,"sel_hex":"sel-c-gest"})");
  // A key without "=" is skipped, and the next identifiant is matched.
  EXPECT_EQ(corps(routeSalt(b.etat, "identifiant&identifiant=neuf"))["premier_acces"], true);
  // An unknown identifier is answered as an account without password nor first access,
  // with a salt of the same form that stays the same: nothing tells which accounts exist.
  const Json inconnu = corps(routeSalt(b.etat, "identifiant=inconnu"));
  EXPECT_EQ(routeSalt(b.etat, "identifiant=inconnu").code, 200);
  EXPECT_EQ(inconnu["a_mot_de_passe"], false);
  EXPECT_EQ(inconnu["premier_acces"], false);
  EXPECT_EQ(inconnu["sel_hex"].get<std::string>().size(), 32u);
  // The salt follows the normalised identifier: " INCONNU" gives the same salt as "inconnu", and a
  // different name gives a different one.
  EXPECT_EQ(corps(routeSalt(b.etat, "identifiant=%20INCONNU"))["sel_hex"], inconnu["sel_hex"]);
  EXPECT_NE(corps(routeSalt(b.etat, "identifiant=autre"))["sel_hex"], inconnu["sel_hex"]);
  // An account marked inactive is refused at the salt step already.
  attendreRefus(routeSalt(b.etat, "identifiant=parti"), 403, "Ce compte a été révoqué par le Propriétaire.");
}

TEST(Rejoindre, ParcoursDUneInvitation) {
  Banc b;
  auto c = b.ctx();
  // The code is trimmed before lookup.
  const std::string corpsJoin = R"({"code":" 123456 ","device_label":"x"})";
  auto r = routeRejoindre(c, corpsJoin);
  EXPECT_EQ(r.corps, R"({"a_mot_de_passe":false,"identifiant":"oper","nom_complet":"Nom oper","ok":true,)"
                     R"("premier_acces":false,"role":"operateur","sel_hex":"sel-c-oper"})");
  // A join reserves the invitation and flags the invitations for the principal's next pull,
  // without consuming it.
  EXPECT_EQ(b.etat.invitations[0]["statut"], "reservee");
  EXPECT_TRUE(b.etat.invitations_maj);
  EXPECT_EQ(routeRejoindre(c, corpsJoin).code, 200); // again, until a sign-in consumes it
  EXPECT_EQ(b.ecritures, 0);                         // a join writes no state file

  // A sign-in carrying the same invitation code consumes it. From then on, a join is refused as
  // already used.
  const auto login = routeLogin(c, R"({"identifiant":"oper","pin_hash_hex":"pin-c-oper","code_invite":" 123456 "})");
  EXPECT_EQ(login.code, 200);
  EXPECT_EQ(b.etat.invitations[0]["statut"], "consommee");
  attendreRefus(routeRejoindre(c, corpsJoin), 400, "Cette invitation a déjà été utilisée.");
}

TEST(Rejoindre, Refus) {
  Banc b;
  auto c = b.ctx();
  // An unknown code and a body that is not JSON both get the same 404.
  attendreRefus(routeRejoindre(c, R"({"code":"999999"})"), 404, "Code d'invitation introuvable sur l'appareil maître.");
  attendreRefus(routeRejoindre(c, "pas du json"), 404, "Code d'invitation introuvable sur l'appareil maître.");
  // Each refusal below changes the invitation to reach one branch: a cancelled status, an account
  // that is revoked, then an account that does not exist.
  b.etat.invitations[0]["statut"] = "annulee";
  attendreRefus(routeRejoindre(c, R"({"code":"123456"})"), 400, "Cette invitation a été annulée.");
  b.etat.invitations[0]["statut"] = "active";
  b.etat.invitations[0]["collaborateur_id"] = "c-parti";
  b.etat.invitations[0]["identifiant"] = "PARTI";
  attendreRefus(routeRejoindre(c, R"({"code":"123456"})"), 403, "Ce compte collaborateur a été révoqué.");
  b.etat.invitations[0]["collaborateur_id"] = "absent";
  b.etat.invitations[0]["identifiant"] = "absent";
  attendreRefus(routeRejoindre(c, R"({"code":"123456"})"), 404, "Compte collaborateur associé introuvable.");
  // None of these refusals flagged the invitations for the principal.
  EXPECT_FALSE(b.etat.invitations_maj);
}

TEST(Rejoindre, InvitationExpireeMarqueePourLePrincipal) {
  Banc b;
  // 900,001 ms after T0 is one millisecond past the invitation's 15 minutes.
  b.maintenant = T0 + 900'001;
  auto c = b.ctx();
  attendreRefus(routeRejoindre(c, R"({"code":"123456"})"), 400,
                "Cette invitation de 15 minutes a expiré. Demandez-en une nouvelle au propriétaire.");
  // The expiry is written into the state and handed to the principal at the next pull with statut
  // "expiree".
  const Json tirage = tirerChangements(b.etat, b.maintenant);
  EXPECT_EQ(tirage["invitations_maj"][0]["statut"], "expiree");
  // An expiry of 0 turns the expiry check off.
  b.etat.invitations[0]["expire_le_ms"] = 0; // no expiry
  b.etat.invitations[0]["statut"] = "active";
  EXPECT_EQ(routeRejoindre(c, R"({"code":"123456"})").code, 200);
}

TEST(Connexion, Refus) {
  Banc b;
  auto c = b.ctx();
  // An unknown identifier is answered as a wrong PIN. PIN hashes are compared exactly, so empty or
  // uppercase ones fail. An account with a stored password needs a matching hash. A first access
  // missing nouveau_mdp_hash_hex is refused with 400.
  const struct {
    const char *corps;
    std::uint16_t code;
    const char *message;
  } cas[] = {
      {R"({"identifiant":"personne","pin_hash_hex":"x"})", 401, "Code PIN incorrect."},
      {R"({"identifiant":"parti","pin_hash_hex":"pin-c-parti"})", 403,
       "Ce compte collaborateur a été révoqué par le Propriétaire."},
      {R"({"identifiant":"oper","pin_hash_hex":""})", 401, "Code PIN incorrect."},
      {R"({"identifiant":"oper","pin_hash_hex":"PIN-C-OPER"})", 401, "Code PIN incorrect."},
      {R"({"identifiant":"gest.a","pin_hash_hex":"pin-c-gest","mot_de_passe_hash_hex":"faux"})", 401,
       "Mot de passe incorrect."},
      {R"({"identifiant":"gest.a","pin_hash_hex":"pin-c-gest"})", 401, "Mot de passe incorrect."},
      {R"({"identifiant":"neuf","pin_hash_hex":"pin-c-neuf","mot_de_passe_hash_hex":"mdp-c-neuf","nouveau_sel_hex":"s2","nouveau_pin_hash_hex":"p2"})",
       400,
       "Premier accès : vous devez définir votre nouveau mot de passe personnel (6+ caractères) et votre nouveau PIN à "
       "6 chiffres."},
  };
  // Kept to prove the refusals leave the accounts untouched.
  const Json avant = b.etat.comptes;
  // One address per case: each is judged alone, not after the others' failures.
  int n = 0;
  for (const auto &k : cas) {
    c.adresse = "10.0.0." + std::to_string(++n);
    attendreRefus(routeLogin(c, k.corps), k.code, k.message);
  }
  // No refusal created a session, flagged the accounts or wrote the state file.
  EXPECT_EQ(b.etat.comptes, avant);
  EXPECT_TRUE(b.etat.sessions.empty());
  EXPECT_FALSE(b.etat.comptes_maj);
  EXPECT_EQ(b.ecritures, 0);
}

TEST(Connexion, SessionCreeeEtReponse) {
  Banc b;
  auto c = b.ctx();
  // No stored password: whatever password hash is sent is ignored.
  const auto r = routeLogin(
      c, R"({"identifiant":" OPER ","pin_hash_hex":"pin-c-oper","mot_de_passe_hash_hex":"zz",)"
         R"("device_label":"Téléphone de l'accueil — Android avec un libellé vraiment très long qui dépasse"})");
  ASSERT_EQ(r.code, 200) << r.corps;
  const Json j = corps(r);
  // Index 1 in the fixture's accounts is oper. The identifier " OPER " matched it after trimming
  // and lowercasing.
  EXPECT_EQ(j["compte"], compteSansSecrets(b.etat.comptes[1]));
  EXPECT_FALSE(j["compte"].contains("pin_hash_hex"));
  EXPECT_FALSE(j["compte"].contains("sel_hex"));
  EXPECT_EQ(j["structure"], b.etat.structure);
  const std::string jeton = j["token"];
  EXPECT_EQ(jeton.size(), 64u);
  // The token is 64 lowercase hexadecimal characters.
  EXPECT_EQ(jeton.find_first_not_of("0123456789abcdef"), std::string::npos);
  ASSERT_EQ(b.etat.sessions.size(), 1u);
  const Json &s = b.etat.sessions[0];
  EXPECT_EQ(s["compte_id"], "c-oper");
  // The session is created and last active at sign-in time, and expires 86,400,000 ms (24 h)
  // later.
  EXPECT_EQ(s["cree_le_ms"], T0);
  EXPECT_EQ(s["derniere_activite_ms"], T0);
  EXPECT_EQ(s["expire_le_ms"], T0 + 86'400'000);
  EXPECT_EQ(s["revoquee"], false);
  EXPECT_EQ(s["role"], "operateur");
  // premiersCaracteres cuts by characters, not bytes. "Téléphone" is 9 characters but 11 bytes,
  // since each "é" takes two bytes in UTF-8.
  EXPECT_EQ(s["device_label"],
            premiersCaracteres("Téléphone de l'accueil — Android avec un libellé vraiment très long qui dépasse", 80));
  EXPECT_EQ(s["device_label"].get<std::string>().substr(0, 11), "Téléphone");
  EXPECT_EQ(b.ecritures, 1);

  // A label that is not a string becomes "Appareil collaborateur", while an empty string is kept
  // as sent.
  routeLogin(c, R"({"identifiant":"oper","pin_hash_hex":"pin-c-oper","device_label":7})");
  EXPECT_EQ(b.etat.sessions[1]["device_label"], "Appareil collaborateur");
  routeLogin(c, R"({"identifiant":"oper","pin_hash_hex":"pin-c-oper","device_label":""})");
  EXPECT_EQ(b.etat.sessions[2]["device_label"], "");
}

TEST(Connexion, PremierAccesRemplaceLesSecretsJusquAuTirage) {
  Banc b;
  auto c = b.ctx();
  const auto r =
      routeLogin(c, R"({"identifiant":"neuf","pin_hash_hex":"pin-c-neuf","mot_de_passe_hash_hex":"mdp-c-neuf",)"
                    R"("nouveau_sel_hex":"s2","nouveau_pin_hash_hex":"p2","nouveau_mdp_hash_hex":"m2"})");
  ASSERT_EQ(r.code, 200) << r.corps;
  // The answer shows the account as no longer on first access, and without its password hash.
  EXPECT_EQ(corps(r)["compte"]["premier_acces"], false);
  EXPECT_FALSE(corps(r)["compte"].contains("mot_de_passe_hash_hex"));
  EXPECT_TRUE(b.etat.comptes_maj);

  // The new secrets survive a publication that predates them: account 3 keeps salt s2 while its
  // change is still unconfirmed.
  appliquerSnapshot(b.etat, snapshotDeBase()); // the principal has not pulled yet
  EXPECT_EQ(b.etat.comptes[3]["sel_hex"], "s2");
  // The old PIN now fails, the new PIN and password succeed, and the salt step reports s2 and a
  // password.
  EXPECT_EQ(
      routeLogin(c, R"({"identifiant":"neuf","pin_hash_hex":"pin-c-neuf","mot_de_passe_hash_hex":"mdp-c-neuf"})").code,
      401);
  EXPECT_EQ(routeLogin(c, R"({"identifiant":"neuf","pin_hash_hex":"p2","mot_de_passe_hash_hex":"m2"})").code, 200);
  EXPECT_EQ(routeSalt(b.etat, "identifiant=neuf").corps,
            R"({"a_mot_de_passe":true,"ok":true,"premier_acces":false,"sel_hex":"s2"})");
  // Handed over again until the principal confirms it stored them.
  const Json tirage = tirerChangements(b.etat, b.maintenant);
  // The pull hands the new PIN hash to the principal.
  EXPECT_EQ(tirage["comptes_maj"][3]["pin_hash_hex"], "p2");
  appliquerSnapshot(b.etat, snapshotDeBase()); // a principal killed before storing them
  const Json encore = tirerChangements(b.etat, b.maintenant);
  // An unconfirmed pull is handed out again, unchanged.
  EXPECT_EQ(encore["comptes_maj"], tirage["comptes_maj"]);
  // Confirming with the pull's cursor clears the account changes, so the next pull has none.
  confirmerChangements(b.etat, encore["curseur"].get<std::string>());
  EXPECT_TRUE(tirerChangements(b.etat, b.maintenant)["comptes_maj"].is_null());
}

TEST(Sessions, DeconnexionDUnAppareilSeulement) {
  Banc b;
  // Two sign-ins of the same account give two distinct tokens. Three writes means two sign-ins
  // plus the logout.
  const std::string t1 = b.connecter("oper", "c-oper"), t2 = b.connecter("oper", "c-oper");
  ASSERT_NE(t1, t2);
  auto c = b.ctx();
  EXPECT_EQ(routeLogout(c, t1).corps, R"({"ok":true})");
  EXPECT_EQ(b.ecritures, 3);
  // A logout that ends nothing answers the same and writes nothing.
  for (const std::string &jeton : {std::string(), std::string(64, 'f'), t1.substr(0, 63)})
    EXPECT_EQ(routeLogout(c, jeton).corps, R"({"ok":true})");
  EXPECT_EQ(b.ecritures, 3);
  // The logged-out session now reads as revoked, while the other device's session still works.
  attendreRefus(routeSnapshot(c, t1), 401, "Session révoquée par le Propriétaire.");
  EXPECT_EQ(routeSnapshot(c, t2).code, 200);
  EXPECT_EQ(sessionsActives(b.etat, b.maintenant).size(), 1u);
}

TEST(Sessions, InactiviteEtDureeMaximale) {
  Banc b;
  const std::string jeton = b.connecter("oper", "c-oper");
  // Exactly 300,000 ms idle still passes. This request also moves the last activity to T0 +
  // 300,000, so at T0 + 600,001 the idle time is 300,001 ms.
  b.maintenant = T0 + 300'000;
  auto c = b.ctx();
  EXPECT_EQ(routeSnapshot(c, jeton).code, 200); // exactly 5 minutes: still active
  b.maintenant = T0 + 600'001;
  c.maintenant = b.maintenant;
  EXPECT_TRUE(sessionsActives(b.etat, b.maintenant).empty()); // listed out before any request looks
  // The first refusal marks the session revoked, so the next request gets the revoked message
  // instead.
  attendreRefus(routeSnapshot(c, jeton), 401, "Session expirée après 5 minutes d'inactivité.");
  attendreRefus(routeSnapshot(c, jeton), 401, "Session révoquée par le Propriétaire.");

  // Active every 4 minutes, still refused 24 h and 1 ms after sign-in.
  b.maintenant = T0;
  const std::string autre = b.connecter("oper", "c-oper");
  // Requests 240,000 ms apart keep the idle time under five minutes until just before T0 +
  // 86,400,000.
  for (std::int64_t t = T0; t < T0 + 86'400'000; t += 240'000) {
    b.maintenant = t;
    c.maintenant = b.maintenant;
    ASSERT_EQ(routeSnapshot(c, autre).code, 200);
  }
  b.maintenant = T0 + 86'400'001;
  c.maintenant = b.maintenant;
  attendreRefus(routeSnapshot(c, autre), 401, "Session expirée (durée maximale de 24 heures atteinte).");
}

TEST(Sessions, OrdreDesRefus) {
  Banc b;
  auto c = b.ctx();
  // An empty token is refused before any lookup, and an unknown token gets its own message.
  attendreRefus(routeSnapshot(c, ""), 401, "Jeton de session manquant.");
  attendreRefus(routeSnapshot(c, "inconnu"), 401, "Session inconnue ou expirée.");
  const std::string jeton = b.connecter("oper", "c-oper");
  // A last activity ahead of the clock counts as zero idle time.
  b.etat.sessions[0]["derniere_activite_ms"] = T0 + 1000; // in the future: no idle time
  EXPECT_EQ(routeSnapshot(c, jeton).code, 200);
  // Here the idle time is the clock's whole value, far past the limit.
  b.etat.sessions[0]["derniere_activite_ms"] = "hier"; // not an integer: the whole clock is idle time
  attendreRefus(routeSnapshot(c, jeton), 401, "Session expirée après 5 minutes d'inactivité.");

  const std::string j2 = b.connecter("oper", "c-oper");
  // Index 1 is oper. The session's account is gone: it is refused, but the session is not marked
  // revoked.
  b.etat.comptes.erase(1);
  attendreRefus(routeSnapshot(c, j2), 401, "Compte collaborateur introuvable.");
  EXPECT_EQ(b.etat.sessions[1]["revoquee"], false);

  const std::string j3 = b.connecter("lect", "c-lect");
  // A deactivated account is refused first with the account message. The session is then marked
  // revoked.
  for (auto &cpt : b.etat.comptes)
    if (cpt["id"] == "c-lect") cpt["actif"] = false;
  attendreRefus(routeSnapshot(c, j3), 401, "Ce compte a été révoqué par le Propriétaire.");
  attendreRefus(routeSnapshot(c, j3), 401, "Session révoquée par le Propriétaire.");
}

TEST(Sessions, ReponseDuSnapshotEtActivite) {
  Banc b;
  const std::string jeton = b.connecter("gest.a", "c-gest", "mdp-c-gest");
  // The clock moves 1,234 ms so the activity update below can be seen.
  b.maintenant = T0 + 1234;
  auto c = b.ctx();
  const auto r = routeSnapshot(c, jeton);
  const Json j = corps(r);
  EXPECT_EQ(j["compte"]["id"], "c-gest");
  EXPECT_FALSE(j["compte"].contains("mot_de_passe_hash_hex"));
  EXPECT_EQ(j["tables"]["patients_dossiers"][0]["id"], "p1");
  EXPECT_EQ(j["tombstones"], Json::array());
  EXPECT_EQ(j["revision"], b.etat.revision);
  // Neither salts nor PIN hashes appear anywhere in the answer text.
  EXPECT_EQ(r.texte().find("sel-c-"), std::string::npos);
  EXPECT_EQ(r.texte().find("pin-c-"), std::string::npos);
  // Reading the snapshot records the request's time as the session's last activity.
  EXPECT_EQ(b.etat.sessions[0]["derniere_activite_ms"], T0 + 1234);
}

TEST(Publication, ComptesDesactivesEtRevision) {
  Banc b;
  const std::string jeton = b.connecter("oper", "c-oper");
  const auto revision = b.etat.revision;
  Json snap = snapshotDeBase();
  // Index 1 is oper. Publishing it as inactive raises the revision by one and revokes its session.
  snap["comptes"][1]["actif"] = false;
  appliquerSnapshot(b.etat, snap);
  EXPECT_EQ(b.etat.revision, revision + 1);
  auto c = b.ctx();
  attendreRefus(routeSnapshot(c, jeton), 401, "Session révoquée par le Propriétaire.");

  const EtatHoteWifi avant = b.etat;
  appliquerSnapshot(b.etat, Json::array()); // valid JSON, not an object: nothing moves, not even the revision
  EXPECT_EQ(b.etat.revision, avant.revision);
  EXPECT_EQ(b.etat.comptes, avant.comptes);
  EXPECT_EQ(b.etat.tables, avant.tables);

  // Each field with the wrong type is ignored on its own, and the others are still examined.
  appliquerSnapshot(b.etat, Json{{"app_nom", 5}, {"structure", "x"}, {"comptes", {}}, {"tables", Json::array()}});
  EXPECT_EQ(b.etat.app_nom, avant.app_nom); // wrong types are ignored
  EXPECT_EQ(b.etat.structure, avant.structure);
  EXPECT_EQ(b.etat.tables, avant.tables);
}

TEST(Publication, RejoueLesChangementsNonTires) {
  Banc b;
  const std::string jeton = b.connecter("gest.a", "c-gest", "mdp-c-gest");
  auto c = b.ctx();
  // Three accepted changes: a row in a new table rdv, an edit of p1, and a delete of p2.
  ASSERT_EQ(accepterChangement(c, jeton, R"({"type":"upsert","table":"rdv","op_uuid":"o1","record":{"id":"r1"}})").code,
            200);
  ASSERT_EQ(
      accepterChangement(
          c, jeton, R"({"type":"upsert","table":"patients_dossiers","op_uuid":"o2","record":{"id":"p1","nom":"Neuf"}})")
          .code,
      200);
  ASSERT_EQ(
      accepterChangement(c, jeton, R"({"type":"delete","table":"patients_dossiers","op_uuid":"o3","id":"p2"})").code,
      200);

  Json snap = snapshotDeBase();
  // The new publication brings p2 back. Replaying the unpulled changes deletes it again and
  // reapplies the edit of p1, leaving version 4.
  snap["tables"]["patients_dossiers"].push_back(Json{{"id", "p2"}});
  appliquerSnapshot(b.etat, snap);
  ASSERT_TRUE(b.etat.tables.count("rdv"));
  EXPECT_EQ(b.etat.tables["rdv"][0]["id"], "r1");
  const Json &patients = b.etat.tables["patients_dossiers"];
  ASSERT_EQ(patients.size(), 1u);
  EXPECT_EQ(patients[0]["nom"], "Neuf");
  EXPECT_EQ(patients[0]["version_enregistrement"], 4);

  // Once the pull is confirmed, nothing is replayed, and the rdv table disappears with the next
  // publication.
  confirmerChangements(b.etat, tirerChangements(b.etat, b.maintenant)["curseur"].get<std::string>());
  appliquerSnapshot(b.etat, snapshotDeBase());
  EXPECT_FALSE(b.etat.tables.count("rdv"));
}

TEST(EtatServeur, Description) {
  Banc b;
  b.etat.ip = "192.168.1.20";
  b.etat.port = 47821;
  const std::string jeton = b.connecter("oper", "c-oper");
  // While active, url_base is built from ip and port, and each active session lists its token.
  const Json actif = Json::parse(decrireEtatServeur(b.etat, true, b.maintenant));
  EXPECT_EQ(actif["url_base"], "http://192.168.1.20:47821");
  EXPECT_EQ(actif["sessions"][0]["token"], jeton);
  // While stopped, url_base is empty. The session is listed out because 300,001 ms have passed
  // with no activity.
  const std::string arrete = decrireEtatServeur(b.etat, false, b.maintenant + 300'001);
  EXPECT_EQ(arrete,
            R"({"actif":false,"ecriture_impossible":false,"ip":"192.168.1.20","port":47821,"revision":2,"sessions":[],)"
            R"("tentatives":[],"url_base":""})");
}

// The answer is assembled from parts kept across requests: it must stay byte for byte the
// serialisation of the whole answer, whatever changed in between.
TEST(Sessions, SnapshotIdentiqueALaSerialisationComplete) {
  Banc b;
  const std::string jeton = b.connecter("gest.a", "c-gest", "mdp-c-gest");
  auto c = b.ctx();
  // Rebuilds the expected answer from scratch: every table is copied into one JSON object, then
  // the whole answer is serialised with the account at index 0, gest.a.
  const auto attendu = [&] {
    Json tables = Json::object();
    for (const auto &[nom, valeur] : b.etat.tables) tables[nom] = valeur;
    return serialiser(Json{{"compte", compteSansSecrets(b.etat.comptes[0])},
                           {"ok", true},
                           {"revision", b.etat.revision},
                           {"structure", b.etat.structure},
                           {"tables", tables},
                           {"tombstones", b.etat.tombstones}});
  };
  const auto changer = [&](const char *corpsChangement) {
    ASSERT_EQ(accepterChangement(c, jeton, corpsChangement).code, 200);
  };
  // The steps cover no change, an upsert with characters that need escaping, a delete, a
  // publication with no tables, the base publication again, and a table name with a space.
  const std::function<void()> etapes[] = {
      [] {},
      [&] { changer(R"({"type":"upsert","table":"rdv","op_uuid":"a1","record":{"id":"r1","note":"é\"<"}})"); },
      [&] { changer(R"({"type":"delete","table":"patients_dossiers","op_uuid":"a2","id":"p1"})"); },
      [&] {
        appliquerSnapshot(b.etat, Json{{"tables", Json::object()}, {"structure", {{"nomOrganisme", "Autre"}}}});
      },
      [&] { appliquerSnapshot(b.etat, snapshotDeBase()); },
      [&] { changer(R"({"type":"upsert","table":"a b","op_uuid":"a3","record":{"id":"x"}})"); },
  };
  for (const auto &etape : etapes) {
    etape();
    const auto r = routeSnapshot(c, jeton);
    ASSERT_EQ(r.code, 200);
    // After each step, the assembled answer must equal the fresh serialisation.
    EXPECT_EQ(r.texte(), attendu());
    // The reported length must equal the byte size of the text.
    EXPECT_EQ(r.longueur(), r.texte().size());
  }
}
