// The page-to-native bridge, independent of the web view: takes the page's message
// {"nom": ..., "args": {...}}, refuses bad calls at once, runs good ones on the command
// threads, and hands the answer back on the event-loop thread as
// {"ok": true, "valeur": text|null} or {"ok": false, "erreur": text}.
#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "korval/shell/executeur.hh"
#include "korval/shell/table_commandes.hh"

namespace korval::shell {

class Pont {
public:
  using Repondre = std::function<void(std::string reponseJson)>;
  // Queues a task onto the event-loop thread; callable from any thread.
  using VersBoucle = std::function<void(std::function<void()>)>;

  // The table must outlive the bridge and stay unchanged while calls are in flight.
  Pont(const TableCommandes &table, Executeur &executeur, VersBoucle versBoucle);

  // Called on the event-loop thread. `repondre` is called exactly once, on that thread.
  void recevoir(std::string_view message, Repondre repondre);

  static std::string reponseJson(const ResultatCommande &resultat);

private:
  const TableCommandes &m_table;
  Executeur &m_executeur;
  VersBoucle m_vers_boucle;
};

} // namespace korval::shell
