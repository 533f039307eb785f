// korval-hote-dev: runs the LAN host for browser end-to-end tests, benchmarks and black-box
// checks. Reads one JSON command per line on stdin, answers one JSON line on stdout.
// Not part of the application: the address probe is disabled and the clock can be moved.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>

#include "korval/actifs/table_actifs.hh"
#include "korval/lanhost/commandes.hh"
#include "korval/lanhost/wifi_runtime.hh"
#include "korval/plateforme/environnement.hh"
#include "korval/plateforme/memoire.hh"
#include "texte.hh"

using namespace korval::lanhost;

namespace {

std::atomic<std::int64_t> g_decalage{0};

std::int64_t horlogeDecalee() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count() + g_decalage.load();
}

struct ErreurArgument {
  std::string message;
};

const Json &argument(const Json &commande, const std::string &nom, const std::string &nomCommande,
                     bool (Json::*type)() const noexcept) {
  const auto it = commande.find(nom);
  if (it == commande.end() || !((*it).*type)())
    throw ErreurArgument{"Argument « " + nom + " » manquant ou invalide pour " + nomCommande};
  return *it;
}

Json reponse(const ResultatCommande &r) {
  if (!r.ok) return Json{{"erreur", r.erreur}, {"ok", false}};
  return Json{{"ok", true}, {"resultat", r.valeur ? Json(*r.valeur) : Json(nullptr)}};
}

} // namespace

int main() {
  korval::plateforme::garderMemoireLiberee();
  // Kept in step with C stdio, std::cin reads a character at a time: a 2.45 MB publication
  // line took longer to read than to publish.
  std::ios::sync_with_stdio(false);
  OptionsRuntime options;
  options.horloge = horlogeDecalee;
  options.cibles_sondage = {};
  using korval::plateforme::cheminDepuisUtf8;
  using korval::plateforme::variableEnvironnement;
  options.adresse_ecoute = variableEnvironnement("KORVAL_HOTE_LOOPBACK") == "1" ? "127.0.0.1" : "0.0.0.0";
  if (auto dist = variableEnvironnement("KORVAL_HOTE_DIST")) options.dossier_developpement = cheminDepuisUtf8(*dist);
  // The state folder for tests, before LOCALAPPDATA: wine sets that one itself.
  if (auto base = variableEnvironnement("KORVAL_LOCALAPPDATA"))
    options.base_etat = [dossier = cheminDepuisUtf8(*base)] { return std::optional(dossier); };
  options.source_actifs = [](std::string_view chemin) -> std::optional<FichierActif> {
    auto a = korval::actifs::lireActif(chemin);
    if (!a) return std::nullopt;
    return FichierActif{std::move(a->contenu), std::move(a->type_mime),
                        std::string(korval::actifs::lireActifGzip(chemin).value_or(""))};
  };
  WifiRuntime rt(std::move(options));

  std::string ligne;
  while (std::getline(std::cin, ligne)) {
    if (rogner(ligne).empty()) continue;
    Json sortie;
    const auto commande = analyserCorps(ligne);
    try {
      if (!commande || !commande->is_object() || !(*commande)["commande"].is_string())
        throw ErreurArgument{"Ligne invalide : objet JSON {\"commande\": ...} attendu"};
      const Json &c = *commande;
      const std::string nom = c["commande"].get<std::string>();
      if (nom == "quitter") {
        std::cout << serialiser(Json{{"ok", true}, {"resultat", nullptr}}) << std::endl;
        break;
      }
      if (nom == "demarrer_serveur_wifi") {
        const auto port = argument(c, "port", nom, &Json::is_number_integer).get<std::int64_t>();
        if (port < 0 || port > 65535) throw ErreurArgument{"Argument « port » hors limites pour " + nom};
        sortie = reponse(demarrer_serveur_wifi(rt, static_cast<std::uint16_t>(port),
                                               argument(c, "snapshotJson", nom, &Json::is_string).get<std::string>()));
      } else if (nom == "arreter_serveur_wifi") {
        sortie = reponse(arreter_serveur_wifi(rt));
      } else if (nom == "etat_serveur_wifi") {
        sortie = reponse(etat_serveur_wifi(rt));
      } else if (nom == "maj_snapshot_wifi") {
        sortie = reponse(maj_snapshot_wifi(rt, argument(c, "snapshotJson", nom, &Json::is_string).get<std::string>()));
      } else if (nom == "tirer_mutations_wifi") {
        sortie = reponse(tirer_mutations_wifi(rt));
      } else if (nom == "confirmer_mutations_wifi") {
        sortie =
            reponse(confirmer_mutations_wifi(rt, argument(c, "curseur", nom, &Json::is_string).get<std::string>()));
      } else if (nom == "bloquer_appareil_wifi") {
        sortie = reponse(bloquer_appareil_wifi(rt, argument(c, "cle", nom, &Json::is_string).get<std::string>()));
      } else if (nom == "debloquer_appareil_wifi") {
        sortie = reponse(debloquer_appareil_wifi(rt, argument(c, "cle", nom, &Json::is_string).get<std::string>()));
      } else if (nom == "revoquer_session_wifi") {
        sortie = reponse(revoquer_session_wifi(rt, argument(c, "token", nom, &Json::is_string).get<std::string>()));
      } else if (nom == "compteurs") {
        sortie = rt.avecEtat([&](const EtatHoteWifi &etat) {
          return Json{{"ok", true},
                      {"resultat", Json{{"connexions_refusees", etat.connexions_refusees},
                                        {"mutations_en_attente", etat.mutations.size()},
                                        {"operations_retenues", etat.applied_op_uuids.taille()},
                                        {"ecriture_impossible", rt.ecritureEnEchec()},
                                        {"sessions", etat.sessions.size()}}}};
        });
      } else if (nom == "decaler_horloge") {
        g_decalage += argument(c, "ms", nom, &Json::is_number_integer).get<std::int64_t>();
        sortie = Json{{"ok", true}, {"resultat", nullptr}};
      } else {
        throw ErreurArgument{"Commande inconnue : " + nom};
      }
    } catch (const ErreurArgument &e) {
      sortie = Json{{"erreur", e.message}, {"ok", false}};
    }
    std::cout << serialiser(sortie) << std::endl;
  }
  arreter_serveur_wifi(rt);
  return 0;
}
