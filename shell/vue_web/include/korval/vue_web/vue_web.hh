// The one web-view interface of the shell: a window showing a page served by an asset
// scheme of our own, a script bridge with replies, a navigation policy, and the event loop.
// The command code only sees this interface; each platform has its backend (WebKitGTK here).
#pragma once
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace korval::vue_web {

struct ReponseSchema {
  int statut = 200;
  std::string type_mime; // may carry parameters ("text/html; charset=utf-8")
  std::string corps;
  std::vector<std::pair<std::string, std::string>> entetes;
};

struct Configuration {
  std::string titre;
  int largeur = 0, hauteur = 0;
  int largeur_min = 0, hauteur_min = 0;

  // Pages come from "{schema}://{hote}/..." only; the scheme is a secure context, and the
  // web view keeps its persistent data (IndexedDB, local storage) under `dossier_donnees`.
  std::string schema;
  std::string hote;
  std::string url_page;
  std::filesystem::path dossier_donnees;
  // Called on the event-loop thread for every request of the scheme; receives the path.
  std::function<ReponseSchema(std::string_view chemin)> servir;

  // Added at document start of the top frame, before any page script.
  std::string script_utilisateur;
  // Message channel name; each message is a text, answered exactly once with a text.
  std::string canal;
  std::function<void(std::string message, std::function<void(std::string reponse)> repondre)> recevoir;

  // Called on the event-loop thread each time the page has finished loading.
  std::function<void()> page_chargee;
};

class VueWeb {
public:
  virtual ~VueWeb() = default;

  // Queues a task on the event-loop thread; callable from any thread.
  virtual void versBoucle(std::function<void()> tache) = 0;

  // Runs `corps` as the body of an async function in the page and hands back its result as
  // JSON (ok) or the exception's text (not ok), on the event-loop thread.
  virtual void evaluer(const std::string &corps, std::function<void(bool ok, std::string resultat)> fin) = 0;

  // Shows the window, loads the page and runs the event loop until the window closes,
  // quitter() is called or the process is asked to terminate. Returns the exit code.
  virtual int executer() = 0;
  virtual void quitter(int code) = 0;
};

// The platform's backend. nullptr, with `erreur` set, when it cannot start (no display...).
std::unique_ptr<VueWeb> creerVueWeb(Configuration configuration, std::string &erreur);

} // namespace korval::vue_web
