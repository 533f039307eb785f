// The real host against devices that misbehave: clients that trickle their request, more
// connections than the host serves, a close while devices hang on, replays from busy
// devices, PIN guessing, and a crash of the process with changes not yet pulled.
#include <chrono>
#include <csignal>
#include <future>
#include <mutex>
#include <set>
#include <thread>
#ifndef _WIN32
#include <sys/wait.h>
#endif

#include "hote_reel.hh"
#include "limiteur.hh"

using namespace korval::lanhost;
using namespace korval::lanhost::test;
using namespace std::chrono_literals;

namespace {

// Whether the host closed the connection while the client sent one byte every `pas`,
// for at most `garde` (a failure guard, not a measure).
bool fermeeEnEgrenant(int s, std::chrono::milliseconds pas, std::chrono::seconds garde, std::string &recu) {
  const auto fin = std::chrono::steady_clock::now() + garde;
  while (std::chrono::steady_clock::now() < fin) {
    if (envoyerOctets(s, "a", 1) != 1) return true;
    if (lisibleDans(s, pas)) {
      char tampon[4096];
      const auto n = recevoirOctets(s, tampon, sizeof tampon);
      if (n <= 0) return true;
      recu.append(tampon, static_cast<std::size_t>(n));
    }
  }
  return false;
}

// Whole-head and whole-body deadlines of 1 s.
class HoteLimite : public HoteReel {
protected:
  OptionsRuntime options() override {
    OptionsRuntime o = HoteReel::options();
    o.limites.entete = 1'000ms;
    o.limites.corps = 1'000ms;
    return o;
  }
};

// Eight connections at once, four from one address (deadlines as in the product, a grace
// no test outlasts before the minimum pace applies).
class HotePlein : public HoteReel {
protected:
  OptionsRuntime options() override {
    OptionsRuntime o = HoteReel::options();
    o.limites.simultanees = 8;
    o.limites.par_adresse = 4;
    o.limites.grace_debit = 600s;
    return o;
  }
};

} // namespace

TEST_F(HoteLimite, EnteteEgreneeCoupeeASonDelaiTotal) {
  // One byte every 300 ms never trips the 5 s per read; the whole head has 1 s here.
  const int s = connecterDepuis(port);
  ASSERT_GE(s, 0);
  envoyerTout(s, "GET /api/wifi/info HTTP/1.1\r\nX-Lent: ");
  std::string recu;
  EXPECT_TRUE(fermeeEnEgrenant(s, 300ms, 20s, recu));
  EXPECT_EQ(recu, ""); // closed without an answer, like any unfinished head
  fermerPrise(s);
  EXPECT_EQ(get("/api/wifi/info").code, 200);
}

TEST_F(HoteLimite, CorpsEgreneTraiteAvecCeQuiEstArrive) {
  // The body's deadline ends the reading; the request goes on with the bytes received, as
  // after a time-out: here an incomplete sign-in body, read as an empty object.
  const int s = connecterDepuis(port);
  ASSERT_GE(s, 0);
  envoyerTout(s, "POST /api/wifi/login HTTP/1.1\r\nContent-Length: 5000\r\n\r\n{\"identifiant\":\"");
  std::string recu;
  EXPECT_TRUE(fermeeEnEgrenant(s, 300ms, 20s, recu));
  fermerPrise(s);
  EXPECT_EQ(decouper(recu).corps, R"({"erreur":"Code PIN incorrect.","ok":false})");
}

TEST_F(HotePlein, ConnexionsEnTropFermeesAussitotEtComptees) {
  // Four idle connections from one address take its share; the fifth from it is closed at
  // once, while another device is still served.
  std::vector<int> lentes;
  for (int i = 0; i < 4; ++i) lentes.push_back(connecterDepuis(port, "127.0.0.2"));
  const int enTrop = connecterDepuis(port, "127.0.0.2");
  ASSERT_GE(enTrop, 0);
  EXPECT_EQ(lireJusquALaFin(enTrop), ""); // the host closed it without reading
  fermerPrise(enTrop);
  EXPECT_EQ(get("/api/wifi/info").code, 200);
  EXPECT_EQ(connexionsRefusees(), 1u);

  // Four more from a third address fill the host: a new device is served all the same, in
  // the place of the oldest of these silent connections.
  for (int i = 0; i < 4; ++i) lentes.push_back(connecterDepuis(port, "127.0.0.3"));
  EXPECT_EQ(get("/api/wifi/info").code, 200);
  EXPECT_EQ(lireJusquALaFin(lentes[0]), "");
  EXPECT_EQ(connexionsRefusees(), 1u);

  for (const int s : lentes) fermerPrise(s);
  // Their threads end as their peers close; the host serves again (bounded wait).
  bool servi = false;
  for (int essai = 0; essai < 200 && !servi; ++essai) {
    servi = get("/api/wifi/info").code == 200;
    if (!servi) std::this_thread::sleep_for(20ms);
  }
  EXPECT_TRUE(servi);
}

// Closing the program while devices hold half-sent requests: it ends at once, whatever
// their deadlines (the runtime here keeps the product's 10 s and 60 s), and whatever the
// threads left waiting for a next connection by the requests already served.
TEST_F(HoteReel, FermetureBorneeMalgreLesAppareilsLents) {
  for (int i = 0; i < 3; ++i) ASSERT_EQ(get("/api/wifi/info").code, 200);
  const int tete = connecterDepuis(port);
  envoyerTout(tete, "GET / HT");
  const int corps = connecterDepuis(port);
  envoyerTout(corps, "POST /api/wifi/mutate HTTP/1.1\r\nContent-Length: 100\r\n\r\n{");
  // The listener takes connections in the order they arrived: once a later request is
  // answered, both are admitted and held by their threads.
  ASSERT_EQ(get("/api/wifi/info").code, 200);
  auto fermeture = std::async(std::launch::async, [&] { rt.reset(); });
  EXPECT_EQ(fermeture.wait_for(5s), std::future_status::ready);
  fermeture.wait();
  EXPECT_EQ(lireJusquALaFin(tete), "");
  fermerPrise(tete);
  fermerPrise(corps);
}

// Eight devices sending changes at once, far beyond the old shared 1 000-id window: each
// device's replay of its first change is recognised, before and after a restart.
TEST_F(HoteReel, RejeuxDeHuitAppareilsAppliquesUneFois) {
  constexpr int APPAREILS = 8, CHANGEMENTS = 140;
  std::vector<std::string> jetons;
  for (int i = 0; i < APPAREILS; ++i) jetons.push_back(connecter());
  const auto corpsChangement = [](int appareil, int n) {
    return serialiser(Json{{"type", "upsert"},
                           {"table", "rdv"},
                           {"op_uuid", "op-" + std::to_string(appareil) + "-" + std::to_string(n)},
                           {"record", {{"id", "r-" + std::to_string(appareil) + "-" + std::to_string(n)}}}});
  };
  std::vector<std::thread> fils;
  std::atomic<int> acceptes{0};
  for (int a = 0; a < APPAREILS; ++a)
    fils.emplace_back([&, a] {
      for (int n = 0; n < CHANGEMENTS; ++n)
        if (post("/api/wifi/mutate", corpsChangement(a, n), jetons[static_cast<std::size_t>(a)]).code == 200)
          ++acceptes;
    });
  for (auto &f : fils) f.join();
  ASSERT_EQ(acceptes, APPAREILS * CHANGEMENTS);

  const auto rejouerTout = [&] {
    int doubles = 0;
    for (int a = 0; a < APPAREILS; ++a) {
      const auto r = post("/api/wifi/mutate", corpsChangement(a, 0), jetons[static_cast<std::size_t>(a)]);
      if (!Json::parse(r.corps).value("idempotent", false)) ++doubles;
    }
    return doubles;
  };
  EXPECT_EQ(rejouerTout(), 0);
  const Json tirage = Json::parse(*tirer_mutations_wifi(*rt).valeur);
  EXPECT_EQ(tirage["mutations"].size(), static_cast<std::size_t>(APPAREILS * CHANGEMENTS));
  redemarrer();
  EXPECT_EQ(rejouerTout(), 0);
}

// Sign-in guessing over the network, with the host's clock in the test's hands: a device is
// held back by its own failures, a device that signed in before carries its credential past
// everybody else's, and the account's slow allowance holds guesses from new addresses.
TEST_F(HoteReel, DevinetteDePinLimitee) {
  const auto login = [&](const std::string &identifiant, const std::string &pin, const char *source = "127.0.0.1",
                         const std::string &jetonAppareil = {}) {
    return post("/api/wifi/login",
                serialiser(Json{{"identifiant", identifiant},
                                {"pin_hash_hex", pin},
                                {"mot_de_passe_hash_hex", "mdp-c-gest"},
                                {"jeton_appareil", jetonAppareil}}),
                {}, source);
  };
  const auto message = [](const ReponseHttp &r) { return Json::parse(r.corps).value("erreur", std::string()); };
  const std::string poste = "Trop de tentatives de connexion incorrectes depuis cet appareil. Réessayez dans ";
  const std::string compte = "Trop de tentatives de connexion incorrectes pour ce compte. Réessayez dans ";

  for (int i = 0; i < 5; ++i) ASSERT_EQ(message(login("gest.a", "faux")), "Code PIN incorrect.");
  // Refused before anything is compared, the right PIN included; the salt (the device's
  // cue to start hashing) is refused the same way.
  auto r = login("gest.a", "pin-c-gest");
  EXPECT_EQ(r.ligne, "HTTP/1.1 429 Too Many Requests");
  EXPECT_EQ(message(r), poste + "30 secondes.");
  EXPECT_EQ(message(get("/api/wifi/salt?identifiant=GEST.A")), poste + "30 secondes.");
  // Another device gets in to the same account, and is given its credential; the principal's
  // commands are not concerned.
  const auto autre = login("gest.a", "pin-c-gest", "127.0.0.2");
  ASSERT_EQ(autre.code, 200);
  const std::string jeton = Json::parse(autre.corps)["jeton_appareil"];
  EXPECT_TRUE(etat_serveur_wifi(*rt).ok);
  EXPECT_TRUE(tirer_mutations_wifi(*rt).ok);

  horloge += 20'000;
  EXPECT_EQ(message(login("gest.a", "pin-c-gest")), poste + "10 secondes.");
  horloge += 10'000;
  EXPECT_EQ(message(login("gest.a", "faux")), "Code PIN incorrect."); // one more try, then twice as long
  EXPECT_EQ(message(login("gest.a", "pin-c-gest")), poste + "1 minute.");

  // Guesses from ever new addresses drain the account's allowance; a new device then waits,
  // the device with its credential does not.
  for (int i = 10; i < 30; ++i) login("gest.a", "faux", ("127.0.1." + std::to_string(i)).c_str());
  EXPECT_TRUE(message(login("gest.a", "pin-c-gest", "127.0.0.3")).starts_with(compte));
  EXPECT_EQ(login("gest.a", "pin-c-gest", "127.0.0.2", jeton).code, 200);

  // One address guessing identifiers is blocked for every account.
  for (int i = 0; i < 5; ++i) login("inconnu" + std::to_string(i), "x", "127.0.0.4");
  EXPECT_EQ(message(post("/api/wifi/login", R"({"identifiant":"oper","pin_hash_hex":"pin-c-oper"})", {}, "127.0.0.4")),
            poste + "30 secondes.");
}

TEST(Limiteur, DelaisCroissantsEtTexte) {
  EtatHoteWifi etat;
  std::int64_t t = T0;
  std::vector<std::int64_t> attentes;
  for (int i = 0; i < 12; ++i) {
    noterEchecConnexion(etat, "a", {}, t);
    const std::int64_t reste = etat.echecs_par_compte["a"].bloque_jusqua - t;
    if (reste > 0) attentes.push_back(reste);
    t += std::max<std::int64_t>(reste, 0);
  }
  EXPECT_EQ(attentes,
            (std::vector<std::int64_t>{30'000, 60'000, 120'000, 240'000, 480'000, 900'000, 900'000, 900'000}));
  const struct {
    std::int64_t ms;
    const char *texte;
  } cas[] = {
      {1, "1 seconde"}, {30'000, "30 secondes"}, {59'001, "1 minute"}, {60'001, "2 minutes"}, {900'000, "15 minutes"}};
  for (const auto &c : cas) EXPECT_EQ(texteAttente(c.ms), c.texte);
}

#ifdef KORVAL_HOTE_DEV_CHEMIN
namespace {

// The development tool in a child process: the whole host, killed like a crash.
#ifdef _WIN32
// Started with CreateProcessW and ended by TerminateProcess, Windows' kill -9. wine sets
// LOCALAPPDATA itself, so the tool is given its folder through KORVAL_LOCALAPPDATA.
class Outil {
public:
  explicit Outil(const std::filesystem::path &donnees) {
    SECURITY_ATTRIBUTES heritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE entreeLue = nullptr, sortieEcrite = nullptr;
    if (!CreatePipe(&entreeLue, &m_entree, &heritable, 0) || !CreatePipe(&m_sortie, &sortieEcrite, &heritable, 0))
      return;
    SetHandleInformation(m_entree, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(m_sortie, HANDLE_FLAG_INHERIT, 0);
    _putenv_s("KORVAL_LOCALAPPDATA", donnees.string().c_str());
    _putenv_s("KORVAL_HOTE_LOOPBACK", "1");
    STARTUPINFOW demarrage{};
    demarrage.cb = sizeof demarrage;
    demarrage.dwFlags = STARTF_USESTDHANDLES;
    demarrage.hStdInput = entreeLue;
    demarrage.hStdOutput = sortieEcrite;
    const std::filesystem::path programme = KORVAL_HOTE_DEV_CHEMIN;
    std::wstring ligne = L"\"" + programme.wstring() + L"\"";
    PROCESS_INFORMATION pi{};
    if (CreateProcessW(programme.c_str(), ligne.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &demarrage, &pi)) {
      m_processus = pi.hProcess;
      CloseHandle(pi.hThread);
    }
    CloseHandle(entreeLue);
    CloseHandle(sortieEcrite);
  }
  ~Outil() {
    tuer();
    if (m_entree) CloseHandle(m_entree);
    if (m_sortie) CloseHandle(m_sortie);
  }
  void envoyerSeulement(const Json &c) {
    const std::string ligne = serialiser(c) + "\n";
    DWORD n = 0;
    WriteFile(m_entree, ligne.data(), static_cast<DWORD>(ligne.size()), &n, nullptr);
  }
  Json commande(const Json &c) {
    const std::string ligne = serialiser(c) + "\n";
    DWORD n = 0;
    if (!WriteFile(m_entree, ligne.data(), static_cast<DWORD>(ligne.size()), &n, nullptr) || n != ligne.size())
      return nullptr;
    std::string recu;
    char o = 0;
    while (ReadFile(m_sortie, &o, 1, &n, nullptr) && n == 1 && o != '\n') recu += o;
    return Json::parse(recu, nullptr, false);
  }
  void tuer() {
    if (!m_processus) return;
    TerminateProcess(m_processus, 9);
    WaitForSingleObject(m_processus, INFINITE);
    CloseHandle(m_processus);
    m_processus = nullptr;
  }

private:
  HANDLE m_processus = nullptr, m_entree = nullptr, m_sortie = nullptr;
};
#else
class Outil {
public:
  explicit Outil(const std::filesystem::path &donnees) {
    int entree[2], sortie[2];
    if (::pipe(entree) != 0 || ::pipe(sortie) != 0) return;
    m_pid = ::fork();
    if (m_pid == 0) {
      ::dup2(entree[0], 0);
      ::dup2(sortie[1], 1);
      ::close(entree[1]);
      ::close(sortie[0]);
      ::setenv("LOCALAPPDATA", donnees.c_str(), 1);
      ::setenv("KORVAL_HOTE_LOOPBACK", "1", 1);
      ::execl(KORVAL_HOTE_DEV_CHEMIN, "korval-hote-dev", static_cast<char *>(nullptr));
      ::_exit(127);
    }
    ::close(entree[0]);
    ::close(sortie[1]);
    m_entree = entree[1];
    m_sortie = sortie[0];
  }
  ~Outil() {
    tuer();
    if (m_entree >= 0) ::close(m_entree);
    if (m_sortie >= 0) ::close(m_sortie);
  }
  void envoyerSeulement(const Json &c) {
    const std::string ligne = serialiser(c) + "\n";
    [[maybe_unused]] const auto n = ::write(m_entree, ligne.data(), ligne.size());
  }
  Json commande(const Json &c) {
    const std::string ligne = serialiser(c) + "\n";
    if (::write(m_entree, ligne.data(), ligne.size()) != static_cast<ssize_t>(ligne.size())) return nullptr;
    std::string recu;
    char o = 0;
    while (::read(m_sortie, &o, 1) == 1 && o != '\n') recu += o;
    return Json::parse(recu, nullptr, false);
  }
  void tuer() {
    if (m_pid <= 0) return;
    ::kill(m_pid, SIGKILL);
    ::waitpid(m_pid, nullptr, 0);
    m_pid = -1;
  }

private:
  pid_t m_pid = -1;
  int m_entree = -1, m_sortie = -1;
};

#endif

} // namespace

// Changes answered 200 while the principal has not pulled them survive a kill -9 of the
// host: after the restart they wait in the queue, each device's in its order, none twice,
// and their replays are recognised.
TEST(Crash, RienDeCeQuiAEteAccepteNEstPerdu) {
  DossierTemp dossier;
  const std::string snapshot = serialiser(snapshotDeBase());
  const auto demarrerOutil = [&](Outil &o) {
    const Json r =
        o.commande({{"commande", "demarrer_serveur_wifi"}, {"port", portsLibres(1)}, {"snapshotJson", snapshot}});
    return Json::parse(r["resultat"].get<std::string>())["port"].get<std::uint16_t>();
  };
  constexpr int APPAREILS = 4;
  std::vector<std::vector<std::string>> acceptes(APPAREILS);
  std::atomic<std::size_t> nombreAcceptes{0};
  // Bounded: the host answering nothing more fails the test instead of hanging it.
  const auto attendreAcceptes = [&](std::size_t n) {
    const auto limite = std::chrono::steady_clock::now() + 30s;
    while (nombreAcceptes < n && std::chrono::steady_clock::now() < limite) std::this_thread::sleep_for(5ms);
    EXPECT_GE(nombreAcceptes.load(), n);
  };
  std::set<std::string> tires;
  {
    Outil outil(dossier.chemin);
    const std::uint16_t p = demarrerOutil(outil);
    std::vector<std::string> jetons;
    for (int a = 0; a < APPAREILS; ++a)
      jetons.push_back(Json::parse(
          decouper(echanger(p, requetePost("/api/wifi/login", R"({"identifiant":"oper","pin_hash_hex":"pin-c-oper"})")))
              .corps)["token"]);
    std::atomic<bool> fin{false};
    std::vector<std::thread> fils;
    for (int a = 0; a < APPAREILS; ++a)
      fils.emplace_back([&, a] {
        for (int n = 0; !fin; ++n) {
          const std::string op = "c-" + std::to_string(a) + "-" + std::to_string(n);
          const auto r = decouper(echanger(
              p, requetePost(
                     "/api/wifi/mutate",
                     serialiser(Json{{"type", "upsert"}, {"table", "rdv"}, {"op_uuid", op}, {"record", {{"id", op}}}}),
                     jetons[static_cast<std::size_t>(a)])));
          if (r.code == 200) {
            acceptes[static_cast<std::size_t>(a)].push_back(op);
            ++nombreAcceptes;
          }
          if (r.code == 0) break; // the host is gone
        }
      });
    // A pull in the middle, with changes accepted before and after it: what it took must
    // not come back.
    attendreAcceptes(40);
    const Json tirage =
        Json::parse(outil.commande({{"commande", "tirer_mutations_wifi"}})["resultat"].get<std::string>());
    for (const auto &m : tirage["mutations"]) tires.insert(m["op_uuid"].get<std::string>());
    // Stored by the principal, then confirmed: only then do they leave the host.
    outil.commande({{"commande", "confirmer_mutations_wifi"}, {"curseur", tirage["curseur"]}});
    attendreAcceptes(nombreAcceptes + 40);
    outil.tuer(); // requests in flight at this instant were never answered
    fin = true;
    for (auto &f : fils) f.join();
  }
  for (auto &liste : acceptes) std::erase_if(liste, [&](const std::string &op) { return tires.count(op) != 0; });
  std::size_t total = 0;
  for (const auto &l : acceptes) total += l.size();
  ASSERT_GT(total, 0u);

  Outil outil(dossier.chemin);
  const std::uint16_t p = demarrerOutil(outil);
  const Json tirage =
      Json::parse(outil.commande({{"commande", "tirer_mutations_wifi"}})["resultat"].get<std::string>());
  std::vector<std::vector<std::string>> retrouves(APPAREILS);
  for (const auto &m : tirage["mutations"]) {
    const std::string op = m["op_uuid"];
    retrouves[static_cast<std::size_t>(op[2] - '0')].push_back(op);
  }
  for (int a = 0; a < APPAREILS; ++a) {
    // Everything answered 200 is there in its order; a change whose answer the kill cut
    // off may be there too, at the end.
    const auto &attendus = acceptes[static_cast<std::size_t>(a)];
    const auto &trouves = retrouves[static_cast<std::size_t>(a)];
    ASSERT_GE(trouves.size(), attendus.size()) << a;
    EXPECT_LE(trouves.size(), attendus.size() + 1) << a;
    EXPECT_TRUE(std::equal(attendus.begin(), attendus.end(), trouves.begin())) << a;
  }
  // The devices' sessions came back too; a replay of an accepted change is not applied again.
  const std::string jeton = Json::parse(
      decouper(echanger(p, requetePost("/api/wifi/login", R"({"identifiant":"oper","pin_hash_hex":"pin-c-oper"})")))
          .corps)["token"];
  const auto nonVide = std::find_if(acceptes.begin(), acceptes.end(), [](const auto &l) { return !l.empty(); });
  const std::string op = nonVide->front();
  const auto r = decouper(echanger(
      p, requetePost("/api/wifi/mutate",
                     serialiser(Json{{"type", "upsert"}, {"table", "rdv"}, {"op_uuid", op}, {"record", {{"id", op}}}}),
                     jeton)));
  EXPECT_EQ(Json::parse(r.corps).value("idempotent", false), true);
}
// A pull hands its changes over but they leave the host only once the principal confirms it
// stored them: a kill -9 of the process that holds both, before, during or just after the
// pull or its confirmation, loses none of the changes and hands none over after a confirmation
// that was answered.
TEST(Crash, TirageNonConfirmeRendApresUnArret) {
  const auto tirer = [](Outil &o) {
    const Json r = o.commande({{"commande", "tirer_mutations_wifi"}});
    return r.is_object() && r["resultat"].is_string() ? Json::parse(r["resultat"].get<std::string>()) : Json();
  };
  const auto ops = [](const Json &tirage) {
    std::vector<std::string> r;
    if (tirage.is_object())
      for (const auto &m : tirage["mutations"]) r.push_back(m["op_uuid"].get<std::string>());
    return r;
  };
  enum class Arret { ApresTirage, PendantTirage, ApresConfirmation, PendantConfirmation };
  for (const Arret arret :
       {Arret::ApresTirage, Arret::PendantTirage, Arret::ApresConfirmation, Arret::PendantConfirmation}) {
    SCOPED_TRACE(static_cast<int>(arret));
    DossierTemp dossier;
    const std::string snapshot = serialiser(snapshotDeBase());
    const auto demarrerOutil = [&](Outil &o) {
      const Json r =
          o.commande({{"commande", "demarrer_serveur_wifi"}, {"port", portsLibres(1)}, {"snapshotJson", snapshot}});
      return Json::parse(r["resultat"].get<std::string>())["port"].get<std::uint16_t>();
    };
    const std::vector<std::string> envoyes{"t-1", "t-2", "t-3"};
    {
      Outil outil(dossier.chemin);
      const std::uint16_t p = demarrerOutil(outil);
      const std::string jeton = Json::parse(
          decouper(echanger(p, requetePost("/api/wifi/login", R"({"identifiant":"oper","pin_hash_hex":"pin-c-oper"})")))
              .corps)["token"];
      for (const auto &op : envoyes)
        ASSERT_EQ(decouper(echanger(p, requetePost("/api/wifi/mutate",
                                                   serialiser(Json{{"type", "upsert"},
                                                                   {"table", "rdv"},
                                                                   {"op_uuid", op},
                                                                   {"record", {{"id", op}}}}),
                                                   jeton)))
                      .code,
                  200);
      if (arret == Arret::PendantTirage) {
        // The command is sent and the process dies, its answer read or not.
        outil.envoyerSeulement({{"commande", "tirer_mutations_wifi"}});
      } else {
        const Json tirage = tirer(outil);
        ASSERT_EQ(ops(tirage), envoyes);
        const Json confirmation{{"commande", "confirmer_mutations_wifi"}, {"curseur", tirage["curseur"]}};
        if (arret == Arret::ApresConfirmation) {
          EXPECT_EQ(Json::parse(outil.commande(confirmation)["resultat"].get<std::string>())["confirmees"], 3);
        }
        if (arret == Arret::PendantConfirmation) outil.envoyerSeulement(confirmation);
      }
      outil.tuer();
    }
    Outil outil(dossier.chemin);
    demarrerOutil(outil);
    const auto retrouves = ops(tirer(outil));
    if (arret == Arret::ApresConfirmation) {
      EXPECT_TRUE(retrouves.empty());
    } else if (arret == Arret::PendantConfirmation) {
      EXPECT_TRUE(retrouves.empty() || retrouves == envoyes); // confirmed whole, or not at all
    } else {
      EXPECT_EQ(retrouves, envoyes);
    }
  }
}
#endif
