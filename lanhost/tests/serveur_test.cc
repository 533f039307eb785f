// The real server on loopback ports (fixture in hote_reel.hh): wire format, static files,
// start, stop and port search, sessions across a restart of the shell.
#include "droits_test.hh"
#include "fichier_etat.hh"
#include "hote_reel.hh"
#include "systeme.hh"

using namespace korval::lanhost;
using namespace korval::lanhost::test;

namespace {
using Serveur_ = HoteReel;
} // namespace

// The whole raw reply is compared byte for byte: status line, headers in a fixed order, then a
// JSON body whose keys come out in alphabetical order. Content-Length is computed from that body.
TEST_F(Serveur_, EnteteExactEtJsonOrdonne) {
  const std::string brut = echanger(port, "GET /api/wifi/info HTTP/1.1\r\n\r\n");
  const std::string corps =
      R"({"app_nom":"KORVAL Santelia Pro","app_version":"1.2.0","mode_principal":true,"revision":2,"structure_nom":"Clinique Espoir"})";
  EXPECT_EQ(brut, "HTTP/1.1 200 OK\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: " +
                      std::to_string(corps.size()) + "\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n" +
                      corps);
  // A method sent in lowercase is still answered as GET.
  EXPECT_EQ(requete("get /api/wifi/info HTTP/1.1\r\n\r\n").code, 200);
}

TEST_F(Serveur_, MethodesEtPagesStatiques) {
  // OPTIONS on any path gets an empty 204 that carries the same closing headers as other replies.
  const auto options = requete("OPTIONS /nimporte HTTP/1.1\r\n\r\n");
  EXPECT_EQ(options.entete, "HTTP/1.1 204 No Content\r\nContent-Type: text/plain\r\nContent-Length: 0\r\n"
                            "Cache-Control: no-store\r\nConnection: close\r\n\r\n");
  const auto refus = requete("DELETE /api/wifi/mutate HTTP/1.1\r\n\r\n");
  EXPECT_EQ(refus.ligne, "HTTP/1.1 405 Method Not Allowed");
  EXPECT_EQ(refus.corps, "Method Not Allowed");
  // POST on the GET-only info route is refused, as in the routing table.
  EXPECT_EQ(post("/api/wifi/info", "").code, 405);

  const std::string avecMarqueur =
      "<html><head><meta name=\"korval-wifi-host\" content=\"1\" /></head><body>K</body></html>";
  // The page carrying the host marker is served for a POST-only API path read with GET, and for
  // unknown paths with or without a query string.
  for (const char *chemin : {"/api/wifi/mutate", "/rejoindre-equipe?invite=123456", "/equipe/liste"}) {
    const auto r = get(chemin);
    EXPECT_EQ(r.code, 200) << chemin;
    EXPECT_EQ(r.corps, avecMarqueur) << chemin;
  }
  // A named file is served as stored, while a missing asset gets a plain "Not Found" instead of
  // the marked page.
  EXPECT_EQ(get("/index.html").corps, page);
  EXPECT_EQ(get("/assets/absent.js").corps, "Not Found");
  // A path that climbs above the served folder gets 404.
  EXPECT_EQ(get("/../secret.txt").code, 404);

  // HEAD announces the Content-Length the GET body would have, but sends no body.
  const auto tete = requete("HEAD / HTTP/1.1\r\n\r\n");
  EXPECT_EQ(tete.code, 200);
  EXPECT_NE(tete.entete.find("Content-Length: " + std::to_string(avecMarqueur.size()) + "\r\n"), std::string::npos);
  EXPECT_EQ(tete.corps, "");
}

// Malformed requests get no reply at all: a header line past 70,000 bytes, a request line without
// path and version, and a request cut off before its blank line.
TEST_F(Serveur_, RequetesSansReponse) {
  EXPECT_EQ(echanger(port, "GET / HTTP/1.1\r\nX: " + std::string(70'000, 'a'), true), "");
  EXPECT_EQ(echanger(port, "GET\r\n\r\n", true), "");
  EXPECT_EQ(echanger(port, "GET / HTTP/1.1\r\n", true), "");
  EXPECT_EQ(get("/api/wifi/info").code, 200); // the host goes on
}

TEST_F(Serveur_, ParcoursCompletDUnAppareil) {
  const std::string jeton = connecter();
  // connecter signs a device in through the server and returns its session token.
  ASSERT_EQ(jeton.size(), 64u);
  const auto snap = get("/api/wifi/snapshot", jeton);
  EXPECT_EQ(snap.code, 200);
  // The snapshot sent to a device must carry neither PIN hashes nor salts.
  EXPECT_EQ(snap.corps.find("pin_hash_hex"), std::string::npos);
  EXPECT_EQ(snap.corps.find("sel_hex"), std::string::npos);

  // Only base_version 3 is accepted for this record, so the host compares the version the device
  // based its change on with the current one.
  const auto r = post(
      "/api/wifi/mutate",
      R"({"type":"upsert","table":"patients_dossiers","op_uuid":"o1","base_version":2,"record":{"id":"p1"}})", jeton);
  EXPECT_EQ(r.code, 409);
  EXPECT_EQ(r.ligne, "HTTP/1.1 409 Conflict");
  const auto ok = post(
      "/api/wifi/mutate",
      R"({"type":"upsert","table":"patients_dossiers","op_uuid":"o1","base_version":3,"record":{"id":"p1"}})", jeton);
  EXPECT_EQ(ok.code, 200) << ok.corps;

  // The principal pulls the pending changes: the accepted mutation appears once, next to the
  // device's session and its token.
  const auto tirage = tirer_mutations_wifi(*rt);
  ASSERT_TRUE(tirage.ok);
  const Json t = Json::parse(*tirage.valeur);
  EXPECT_EQ(t["mutations"].size(), 1u);
  EXPECT_EQ(t["sessions"][0]["token"], jeton);

  // Without an Authorization header, the body is a JSON error whose keys are sorted.
  const auto sansJeton = get("/api/wifi/snapshot");
  EXPECT_EQ(sansJeton.ligne, "HTTP/1.1 401 Unauthorized");
  EXPECT_EQ(sansJeton.corps, R"({"erreur":"Jeton de session manquant.","ok":false})");

  // The principal revokes the device.
  EXPECT_FALSE(revoquer_session_wifi(*rt, jeton).valeur);
  EXPECT_EQ(get("/api/wifi/snapshot", jeton).corps, R"({"erreur":"Session révoquée par le Propriétaire.","ok":false})");
  // On disk (the whole file or the journal after it), readable by its owner only.
  const auto fichier = cheminFichierEtat(dossier.chemin, "com.korval.santelia");
  // The revocation may sit in the journal next to the state file rather than in the file itself,
  // so both texts are joined before searching.
  const auto journal = fichier.parent_path() / "wifi_state.journal";
  EXPECT_NE((lireFichier(fichier).value_or("") + lireFichier(journal).value_or("")).find(R"("revoquee":true)"),
            std::string::npos);
  for (const auto &f : {fichier, journal}) {
    // Permissions are checked only where droitsVerifiables says the platform can confirm them.
    if (droitsVerifiables()) {
      EXPECT_TRUE(proprietaireSeul(f)) << f;
    }
  }
}

TEST_F(Serveur_, InactiviteParLHorloge) {
  const std::string jeton = connecter();
  // 300,001 ms is one millisecond past the five-minute idle limit. The fixture's clock drives the
  // server, so nothing really waits.
  horloge += 300'001;
  EXPECT_EQ(Json::parse(get("/api/wifi/snapshot", jeton).corps)["erreur"],
            "Session expirée après 5 minutes d'inactivité.");
}

TEST_F(Serveur_, CorpsPlafonneSurLeReseau) {
  // 10 000 000 announced, more sent: the host reads 4 MiB, answers, and closes.
  const std::string jeton = connecter();
  const std::string debut = R"({"type":"upsert","table":"t","op_uuid":"gros","record":{"id":"g","x":")";
  // The body is exactly TAILLE_MAX_CORPS bytes: the prefix, a filler of 'a', then the three
  // closing characters "}}.
  std::string corps = debut + std::string(TAILLE_MAX_CORPS - debut.size() - 3, 'a') + "\"}}";
  ASSERT_EQ(corps.size(), TAILLE_MAX_CORPS);
  const std::string brut = "POST /api/wifi/mutate HTTP/1.1\r\nContent-Length: 10000000\r\nAuthorization: Bearer " +
                           jeton + "\r\n\r\n" + corps;
  // Although 10,000,000 bytes are announced, the host treats the capped body as complete JSON and
  // stores the change.
  const auto r = decouper(echanger(port, brut));
  EXPECT_EQ(r.code, 200);
  // Field x must arrive whole: its length is the body size minus the prefix and minus the three
  // closing characters.
  EXPECT_EQ(Json::parse(r.corps)["record"]["x"].get<std::string>().size(), corps.size() - debut.size() - 3);
}

TEST_F(Serveur_, DemarragesArretsEtPorts) {
  // The revision is read before any restart, to measure later raises against it.
  const auto revision = Json::parse(*etat_serveur_wifi(*rt).valeur)["revision"].get<int>();
  // A second start re-publishes but binds nothing new; a changed publication raises the revision.
  Json autre = snapshotDeBase();
  autre["structure"]["nomOrganisme"] = "Clinique Espoir II";
  // A start asked on port 1 while already running keeps the bound port. The changed organisation
  // name raises the revision by exactly one.
  const auto encore = demarrer_serveur_wifi(*rt, 1, serialiser(autre));
  ASSERT_TRUE(encore.ok);
  const Json e = Json::parse(*encore.valeur);
  EXPECT_EQ(e["port"], port);
  EXPECT_EQ(e["revision"], revision + 1);
  EXPECT_EQ(e["ip"], "127.0.0.1");
  EXPECT_EQ(e["url_base"], "http://127.0.0.1:" + std::to_string(port));

  // Once stopped, the state reports inactive with an empty url_base, but it still shows the last
  // port.
  EXPECT_FALSE(arreter_serveur_wifi(*rt).valeur);
  const Json arrete = Json::parse(*etat_serveur_wifi(*rt).valeur);
  EXPECT_EQ(arrete["actif"], false);
  EXPECT_EQ(arrete["url_base"], "");
  EXPECT_EQ(arrete["port"], port);

  // A non-JSON snapshot is ignored at start; the server starts with the state it had.
  const Json relance = demarrer("pas du json", port);
  EXPECT_EQ(relance["revision"], revision + 1);
  EXPECT_EQ(relance["port"], port); // the stopped listener has freed its port
  EXPECT_EQ(get("/api/wifi/info").code, 200);
}

TEST_F(Serveur_, RechercheDePort) {
  arreter_serveur_wifi(*rt);
  // portsLibres finds a starting port p with a free run of NB_PORTS_ESSAYES ports. Holding p makes
  // the search move to p + 1.
  const std::uint16_t p = portsLibres(NB_PORTS_ESSAYES);
  ASSERT_NE(p, 0);
  std::vector<Socket> pris;
  pris.push_back(prendrePort(p));
  EXPECT_EQ(demarrer("{}", p)["port"], p + 1);

  arreter_serveur_wifi(*rt);
  // Holding every port from p to p + NB_PORTS_ESSAYES − 1 leaves the search nothing free. The host
  // then takes a port outside that range.
  for (unsigned k = 1; k < NB_PORTS_ESSAYES; ++k) pris.push_back(prendrePort(static_cast<std::uint16_t>(p + k)));
  const auto systeme = demarrer("{}", p)["port"].get<unsigned>();
  EXPECT_TRUE(systeme < p || systeme >= p + NB_PORTS_ESSAYES) << systeme;

  arreter_serveur_wifi(*rt);
  EXPECT_NE(demarrer("{}", 65535)["port"].get<unsigned>(), 65535u); // empty range: straight to a system port
  // Whatever port was picked, the host answers on the fixture's port.
  EXPECT_EQ(get("/api/wifi/info").code, 200);
}

TEST_F(Serveur_, SessionsSurviventAUnRedemarrageDuShell) {
  const std::string jeton = connecter();
  // 60 seconds after sign-in is within the idle limit, so the session reloaded from the file still
  // answers.
  horloge += 60'000;
  redemarrer(); // the shell closes, the file stays
  EXPECT_EQ(get("/api/wifi/snapshot", jeton).code, 200);

  // A restart more than 5 minutes after the last written activity ends the session.
  horloge += 600'000;
  redemarrer();
  EXPECT_EQ(Json::parse(get("/api/wifi/snapshot", jeton).corps)["erreur"],
            "Session expirée après 5 minutes d'inactivité.");
}

TEST_F(Serveur_, CommandesDePublication) {
  const auto invalide = maj_snapshot_wifi(*rt, "{pas");
  EXPECT_FALSE(invalide.ok);
  // Invalid JSON is refused with an error that starts with a fixed prefix.
  EXPECT_TRUE(invalide.erreur.starts_with("Snapshot JSON invalide : ")) << invalide.erreur;
  const auto ok = maj_snapshot_wifi(*rt, R"({"structure":{"nomOrganisme":"Autre"}})");
  ASSERT_TRUE(ok.ok);
  // The first valid change raises the revision from 2, which the fixture starts with, to 3.
  EXPECT_EQ(*ok.valeur, R"({"ok":true,"revision":3})");
  // The same publication again changes nothing the devices see: the revision stays.
  EXPECT_EQ(*maj_snapshot_wifi(*rt, R"({"structure":{"nomOrganisme":"Autre"}})").valeur, R"({"ok":true,"revision":3})");
}

TEST(AdresseLocale, Choix) {
  // With no candidate at all, the loopback address is returned.
  EXPECT_EQ(choisirAdresseLocale({}), "127.0.0.1");
  // A loopback route yields a 127.x address, which is never shown.
  EXPECT_EQ(choisirAdresseLocale({"127.0.0.1:9", "pas-une-adresse", "127.0.0.2:80"}), "127.0.0.1");
  // Private-range IPv4 addresses are accepted. The unspecified, loopback and link-local addresses,
  // IPv6, and malformed or out-of-range dotted forms are refused.
  for (const char *ip : {"192.168.1.20", "10.0.0.5", "172.16.3.4"}) EXPECT_TRUE(adresseUtilisable(ip)) << ip;
  for (const char *ip : {"0.0.0.0", "127.0.1.1", "169.254.10.1", "::1", "1.2.3", "300.1.1.1"})
    EXPECT_FALSE(adresseUtilisable(ip)) << ip;
}

TEST(Runtime, ParDefautEtDestructionPendantUneConnexion) {
  // A default runtime listens on every interface, uses the product probe targets, and reports port
  // 47820, revision 1 and a stopped server.
  WifiRuntime defaut; // the shell's construction: stopped, product options
  EXPECT_EQ(defaut.options().adresse_ecoute, "0.0.0.0");
  EXPECT_EQ(defaut.options().cibles_sondage, CIBLES_SONDAGE_ADRESSE);
  EXPECT_EQ(*etat_serveur_wifi(defaut).valeur,
            R"({"actif":false,"ecriture_impossible":false,"ip":"127.0.0.1","port":47820,"revision":1,"sessions":[],)"
            R"("tentatives":[],"url_base":""})");

  // Destroying the runtime while a device holds a half-sent request waits for its thread.
  OptionsRuntime o;
  // With no probe targets and a base_etat that yields no folder, this runtime probes nothing and
  // has no place for a state file.
  o.cibles_sondage = {};
  o.adresse_ecoute = "127.0.0.1";
  o.base_etat = [] { return std::optional<std::filesystem::path>(); };
  auto rt = std::make_unique<WifiRuntime>(std::move(o));
  const auto r = demarrer_serveur_wifi(*rt, portsLibres(1), "{}");
  ASSERT_TRUE(r.ok);
  const auto p = Json::parse(*r.valeur)["port"].get<std::uint16_t>();
  // The device sends a partial request line and closes its write half. The host's connection
  // thread is thus still busy while the runtime is destroyed.
  const int s = connecterDepuis(p);
  ASSERT_GE(s, 0);
  envoyerTout(s, "GET / HT");
  fermerEcriture(s);
  // The test passes only if this reset returns, meaning the destructor waited for the connection
  // thread.
  rt.reset();
  // The client socket is closed only after the runtime is gone.
  fermerPrise(s);
}
