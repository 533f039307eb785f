/*
 * Receives each JSON call from the page and checks it through the TableCommandes. A malformed or
 * refused call is answered at once, on the calling thread. An accepted call runs on the Executeur,
 * and its JSON answer goes through versBoucle, so repondre runs wherever that function schedules
 * it. The table and the executor are held by reference and must outlive the Pont.
 */
#include "korval/shell/pont.hh"

#include <memory>

#include "korval/lanhost/json_rapide.hh"

namespace korval::shell {

Pont::Pont(const TableCommandes &table, Executeur &executeur, VersBoucle versBoucle)
    : m_table(table), m_executeur(executeur), m_vers_boucle(std::move(versBoucle)) {}

std::string Pont::reponseJson(const ResultatCommande &resultat) {
  nlohmann::json reponse = nlohmann::json::object();
  reponse["ok"] = resultat.ok;
  if (resultat.ok)
    reponse["valeur"] = resultat.valeur ? nlohmann::json(*resultat.valeur) : nlohmann::json(nullptr);
  else
    reponse["erreur"] = resultat.erreur;
  // Paths built from the environment may not be UTF-8; the page still gets an answer.
  return reponse.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void Pont::recevoir(std::string_view message, Repondre repondre) {
  // A publication's call carries the whole snapshot as text: megabytes, read the fast way.
  nlohmann::json appel = lanhost::analyserJsonSansErreur(message);
  if (appel.is_discarded() || !appel.is_object() || !appel.contains("nom") || !appel["nom"].is_string()) {
    repondre(reponseJson(ResultatCommande::echec("Appel natif invalide.")));
    return;
  }
  const std::string nom = appel["nom"].get<std::string>();
  // A missing args becomes JSON null, which the table treats as no arguments.
  AppelPrepare prepare = m_table.preparer(nom, appel.contains("args") ? appel["args"] : nlohmann::json());
  if (prepare.refus) {
    repondre(reponseJson(ResultatCommande::echec(*prepare.refus)));
    return;
  }
  m_executeur.soumettre(
      [executer = std::move(prepare.executer), repondre = std::move(repondre), versBoucle = m_vers_boucle]() mutable {
        // The answer text sits behind a shared_ptr, so the scheduled closure holds a pointer
        // rather than its own copy; repondre then takes the text by move.
        auto reponse = std::make_shared<std::string>(reponseJson(executer()));
        versBoucle([repondre = std::move(repondre), reponse]() { repondre(std::move(*reponse)); });
      });
}

} // namespace korval::shell
