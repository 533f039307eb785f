// App-mode backend of the web view: the page is served by a loopback server of the program
// on a fixed port (so its origin, under which the browser keeps the clinic's data, is the
// same at every start) and shown by the system's browser in an app window with a profile of
// the program's own. Native calls come back over that server, each guarded by the secret
// given to the page at launch and by its Origin and Host (see requete_locale.hh); the event
// loop is a task queue on the thread that runs executer(), and ends when the browser does.
//
// Test-only switch, off unless set: KORVAL_PORT_FENETRE replaces the fixed port, so that
// tests run beside an open program. The page's origin then differs: never in normal use.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <fstream>
#include <future>
#include <map>
#include <mutex>
#include <thread>

#include <nlohmann/json.hpp>

#include "korval/vue_web/vue_web.hh"
#include "navigateur.hh"
#include "serveur_local.hh"
#include "systeme.hh"

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#endif

namespace korval::vue_web {
namespace {

std::atomic<bool> g_arret_demande{false};

#ifdef _WIN32
BOOL WINAPI surControle(DWORD) {
  g_arret_demande = true;
  return TRUE;
}
void installerArret() { SetConsoleCtrlHandler(&surControle, TRUE); }
#else
void surSignal(int) { g_arret_demande = true; }
void installerArret() {
  struct sigaction action {};
  action.sa_handler = &surSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
}
#endif

std::string secretAleatoire() {
  unsigned char octets[32];
  lanhost::remplirAleatoire(octets, sizeof octets);
  static constexpr char HEX[] = "0123456789abcdef";
  std::string texte;
  for (const unsigned char o : octets) {
    texte += HEX[o >> 4];
    texte += HEX[o & 15];
  }
  return texte;
}

ReponseLocale reponseJson(int statut, const nlohmann::json &corps) {
  return {statut,
          "application/json; charset=utf-8",
          corps.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
          {{"Cache-Control", "no-store"}, {"X-Content-Type-Options", "nosniff"}}};
}

class VueWebAppli final : public VueWeb {
public:
  explicit VueWebAppli(Configuration configuration) : m_config(std::move(configuration)) {}
  ~VueWebAppli() override {
    arreterBoucle();
    m_serveur.arreter();
  }

  void versBoucle(std::function<void()> tache) override {
    {
      std::lock_guard verrou(m_verrou);
      if (m_arret) return; // dropped: a caller waiting on it is released by its destruction
      m_taches.push_back(std::move(tache));
    }
    m_signal.notify_one();
  }

  void evaluer(const std::string &corps, std::function<void(bool, std::string)> fin) override {
    // Handed to the page with the answer to its next load announcement.
    const int id = ++m_dernier_script;
    m_scripts_a_envoyer.push_back({{"id", id}, {"corps", corps}});
    m_scripts_en_cours[id] = std::move(fin);
  }

  int executer() override;

  void quitter(int code) override {
    m_code = code;
    m_quitter = true;
  }

private:
  ReponseLocale traiter(const RequeteLocale &requete);
  ReponseLocale traiterPont(const RequeteLocale &requete);
  // Runs `travail` on the event-loop thread and waits for its answer; 503 once the loop is gone.
  ReponseLocale surBoucle(std::function<void(std::function<void(ReponseLocale)>)> travail);
  void echec(const std::string &message);
  // Ends the loop for good: queued and later tasks are dropped, the browser is closed. The
  // server still answers (503) until destruction, when every connection has been released:
  // a bridge call may wait on a command whose thread is only stopped after executer().
  void arreterBoucle();

  Configuration m_config;
  std::string m_secret = secretAleatoire();
  std::string m_origine, m_hote;
  ServeurLocal m_serveur;
  std::unique_ptr<ProcessusNavigateur> m_navigateur;
  std::thread m_veille;

  std::mutex m_verrou;
  std::condition_variable m_signal;
  std::deque<std::function<void()>> m_taches;
  bool m_arret = false;

  // Event-loop thread only.
  bool m_quitter = false;
  int m_code = 0;
  int m_dernier_script = 0;
  nlohmann::json m_scripts_a_envoyer = nlohmann::json::array();
  std::map<int, std::function<void(bool, std::string)>> m_scripts_en_cours;
};

void VueWebAppli::echec(const std::string &message) {
  signalerErreurDemarrage(m_config.titre, message);
  // Also kept beside the data, for whoever helps the clinic afterwards.
  std::error_code ec;
  std::filesystem::create_directories(m_config.dossier_donnees, ec);
  std::ofstream journal(m_config.dossier_donnees / "demarrage.log", std::ios::app);
  const std::time_t maintenant = std::time(nullptr);
  char date[32] = "";
  std::strftime(date, sizeof date, "%Y-%m-%d %H:%M:%S", std::localtime(&maintenant));
  journal << date << " " << message << "\n";
}

int VueWebAppli::executer() {
  const auto navigateur = trouverNavigateur();
  if (!navigateur) {
    echec(messageNavigateurAbsent());
    return CODE_NAVIGATEUR_ABSENT;
  }
  std::uint16_t port = PORT_FENETRE;
  if (const char *choisi = std::getenv("KORVAL_PORT_FENETRE")) port = static_cast<std::uint16_t>(std::atoi(choisi));
  std::string erreur;
  if (!m_serveur.ouvrir(port, erreur)) {
    echec("Le port " + std::to_string(port) + " de cet ordinateur est déjà utilisé par un autre programme (" + erreur +
          "). " + m_config.titre +
          " en a besoin pour afficher sa fenêtre : fermez l'autre programme, ou la fenêtre de " + m_config.titre +
          " déjà ouverte, puis relancez.");
    return CODE_PORT_OCCUPE;
  }
  m_hote = "127.0.0.1:" + std::to_string(m_serveur.port());
  m_origine = "http://" + m_hote;
  m_serveur.demarrer([this](const RequeteLocale &r) { return traiter(r); });

  // The page's path in the scheme's address ("korval://app/index.html" → "/index.html").
  const std::string prefixe = m_config.schema + "://" + m_config.hote;
  std::string chemin = m_config.url_page.starts_with(prefixe) ? m_config.url_page.substr(prefixe.size()) : "/";
  if (chemin.empty() || chemin.front() != '/') chemin = "/" + chemin;
  const std::string url = m_origine + chemin + "#korval-pont=" + m_secret;
  const auto profil = m_config.dossier_donnees / "navigateur";
  std::error_code ec;
  std::filesystem::create_directories(profil, ec);

  installerArret();
  m_navigateur =
      lancerNavigateur(*navigateur, optionsModeApplication(url, profil, m_config.largeur, m_config.hauteur), erreur);
  if (!m_navigateur) {
    echec("Impossible d'ouvrir la fenêtre (" + navigateur->string() + " : " + erreur + ").");
    return CODE_NAVIGATEUR_ABSENT;
  }
  m_veille = std::thread([this] {
    m_navigateur->attendreFin();
    versBoucle([this] { m_quitter = true; }); // the window was closed
  });

  while (!m_quitter) {
    std::deque<std::function<void()>> taches;
    {
      std::unique_lock verrou(m_verrou);
      // Signals only set a flag; look at it a few times a second.
      m_signal.wait_for(verrou, std::chrono::milliseconds(200), [this] { return !m_taches.empty(); });
      taches.swap(m_taches);
    }
    for (auto &t : taches) {
      t();
      if (m_quitter) break;
    }
    if (g_arret_demande) quitter(0);
  }
  arreterBoucle();
  return m_code;
}

void VueWebAppli::arreterBoucle() {
  std::deque<std::function<void()>> restantes;
  {
    std::lock_guard verrou(m_verrou);
    m_arret = true;
    restantes.swap(m_taches);
  }
  restantes.clear(); // releases the connections waiting on them
  m_scripts_en_cours.clear();
  if (m_navigateur) m_navigateur->fermer();
  if (m_veille.joinable()) m_veille.join();
  m_navigateur.reset();
}

ReponseLocale VueWebAppli::surBoucle(std::function<void(std::function<void(ReponseLocale)>)> travail) {
  auto promesse = std::make_shared<std::promise<ReponseLocale>>();
  auto futur = promesse->get_future();
  versBoucle([travail = std::move(travail), promesse]() mutable {
    travail([promesse](ReponseLocale r) { promesse->set_value(std::move(r)); });
  });
  promesse.reset();
  try {
    return futur.get();
  } catch (const std::future_error &) {
    return reponseJson(503, {{"ok", false}, {"erreur", "Application en cours de fermeture."}});
  }
}

ReponseLocale VueWebAppli::traiter(const RequeteLocale &requete) {
  if (requete.chemin.starts_with("/__korval/")) return traiterPont(requete);
  if (requete.methode != "GET" && requete.methode != "HEAD")
    return {405, "text/plain; charset=utf-8", "Méthode refusée", {{"Allow", "GET, HEAD"}}};
  if (requete.hote != m_hote) return {403, "text/plain; charset=utf-8", "Adresse refusée"};
  return surBoucle([this, chemin = requete.chemin](std::function<void(ReponseLocale)> repondre) {
    ReponseSchema r = m_config.servir(chemin);
    repondre({r.statut, std::move(r.type_mime), std::move(r.corps), std::move(r.entetes)});
  });
}

ReponseLocale VueWebAppli::traiterPont(const RequeteLocale &requete) {
  if (const int refus = verifierAppelPont(requete, m_origine, m_hote, m_secret))
    return reponseJson(refus, {{"ok", false}, {"erreur", "Appel natif refusé."}});
  if (requete.chemin == "/__korval/pont")
    return surBoucle([this, message = requete.corps](std::function<void(ReponseLocale)> repondre) {
      m_config.recevoir(message, [repondre](std::string texte) {
        repondre({200, "application/json; charset=utf-8", std::move(texte), {{"Cache-Control", "no-store"}}});
      });
    });
  if (requete.chemin == "/__korval/pret")
    return surBoucle([this](std::function<void(ReponseLocale)> repondre) {
      if (m_config.page_chargee) m_config.page_chargee();
      nlohmann::json scripts = std::exchange(m_scripts_a_envoyer, nlohmann::json::array());
      repondre(reponseJson(200, {{"scripts", scripts}}));
    });
  if (requete.chemin == "/__korval/resultat") {
    const auto corps = nlohmann::json::parse(requete.corps, nullptr, false);
    if (!corps.is_object() || !corps.contains("id") || !corps["id"].is_number_integer() || !corps.contains("ok") ||
        !corps["ok"].is_boolean() || !corps.contains("resultat") || !corps["resultat"].is_string())
      return reponseJson(400, {{"ok", false}, {"erreur", "Résultat illisible."}});
    return surBoucle([this, corps](std::function<void(ReponseLocale)> repondre) {
      const auto trouve = m_scripts_en_cours.find(corps["id"].get<int>());
      if (trouve != m_scripts_en_cours.end()) {
        auto fin = std::move(trouve->second);
        m_scripts_en_cours.erase(trouve);
        fin(corps["ok"].get<bool>(), corps["resultat"].get<std::string>());
      }
      repondre(reponseJson(200, {{"ok", true}}));
    });
  }
  return reponseJson(404, {{"ok", false}, {"erreur", "Appel natif inconnu."}});
}

} // namespace

std::unique_ptr<VueWeb> creerVueWeb(Configuration configuration, std::string &) {
  return std::make_unique<VueWebAppli>(std::move(configuration));
}

} // namespace korval::vue_web
