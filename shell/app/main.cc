// korval-santelia: the desktop program. Creates the LAN host's runtime before the window,
// fills the command table, and shows the embedded page in the platform's web view.
//
// Developer hook, off unless set: KORVAL_TEST_SCRIPT holds the body of an async function
// run in the page once it has loaded; its JSON result is printed on stdout as one line
// "KORVAL_TEST_RESULTAT {json}" (or {"erreur": text} when it throws) and the program quits,
// unless KORVAL_TEST_GARDER is set, which keeps the window open (for screenshots).
#include <cstdlib>
#include <exception>
#include <iostream>
#include <memory>

#include "korval/plateforme/memoire.hh"
#include "korval/shell/commandes_fichiers.hh"
#include "korval/shell/commandes_lan.hh"
#include "korval/shell/commandes_sauvegardes.hh"
#include "korval/shell/executeur.hh"
#include "korval/shell/fenetre.hh"
#include "korval/shell/pont.hh"
#include "korval/vue_web/vue_web.hh"

namespace {

using namespace korval::shell;
namespace vw = korval::vue_web;

// Enough threads for the two-second LAN pull to proceed while a file is being written.
constexpr std::size_t NB_FILS_COMMANDES = 4;

int demarrer() {
  // Declaration order is destruction order reversed: the command threads stop (and finish
  // their current call) before the window, the LAN host and the table go away.
  ModuleLan lan;
  std::unique_ptr<korval::plateforme::Lanceur> lanceur = korval::plateforme::lanceurSysteme();
  TableCommandes table;
  enregistrerCommandesFichiers(table, *lanceur, variablesProcessus());
  enregistrerCommandesSauvegardes(table, lieuxDuSysteme(variablesProcessus()));
  lan.enregistrerCommandes(table);

  std::unique_ptr<vw::VueWeb> vue;
  auto executeur = std::make_unique<Executeur>(NB_FILS_COMMANDES);
  std::unique_ptr<Pont> pont;

  const char *scriptTest = std::getenv("KORVAL_TEST_SCRIPT");
  const bool garder = std::getenv("KORVAL_TEST_GARDER") != nullptr;
  bool scriptLance = false;

  vw::Configuration c;
  c.titre = NOM_APPLICATION;
  c.largeur = LARGEUR_INITIALE;
  c.hauteur = HAUTEUR_INITIALE;
  c.largeur_min = LARGEUR_MINIMALE;
  c.hauteur_min = HAUTEUR_MINIMALE;
  c.schema = SCHEMA_ACTIFS;
  c.hote = "app";
  c.url_page = URL_PAGE;
  c.dossier_donnees = dossierDonneesUtilisateur(variablesProcessus());
  c.servir = [](std::string_view chemin) {
    ReponseActif r = servirActif(chemin);
    return vw::ReponseSchema{r.statut, std::move(r.type_mime), std::move(r.corps), std::move(r.entetes)};
  };
  c.script_utilisateur = scriptPont();
  c.canal = CANAL_PONT;
  c.recevoir = [&pont](std::string message, std::function<void(std::string)> repondre) {
    pont->recevoir(message, std::move(repondre));
  };
  c.page_chargee = [&] {
    if (!scriptTest || scriptLance) return;
    scriptLance = true;
    vue->evaluer(scriptTest, [&](bool ok, std::string resultat) {
      std::cout << "KORVAL_TEST_RESULTAT " << (ok ? resultat : nlohmann::json({{"erreur", resultat}}).dump())
                << std::endl;
      if (!garder) vue->quitter(ok ? 0 : 3);
    });
  };

  std::string erreur;
  vue = vw::creerVueWeb(std::move(c), erreur);
  if (!vue) {
    std::cerr << MESSAGE_ECHEC_DEMARRAGE << " : " << erreur << std::endl;
    return 1;
  }
  pont = std::make_unique<Pont>(table, *executeur,
                                [v = vue.get()](std::function<void()> t) { v->versBoucle(std::move(t)); });
  const int code = vue->executer();
  executeur.reset();
  return code;
}

} // namespace

int main() {
  korval::plateforme::garderMemoireLiberee();
  try {
    return demarrer();
  } catch (const std::exception &e) {
    std::cerr << MESSAGE_ECHEC_DEMARRAGE << " : " << e.what() << std::endl;
  } catch (...) {
    std::cerr << MESSAGE_ECHEC_DEMARRAGE << std::endl;
  }
  return 1;
}
