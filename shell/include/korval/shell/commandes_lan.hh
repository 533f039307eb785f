// The six LAN commands and the one WifiRuntime they share, created (stopped) before the
// window opens. The LAN host's headers stay out of here, so only the glue links it.
#pragma once
#include <memory>

#include "korval/shell/table_commandes.hh"

namespace korval::shell {

class ModuleLan {
public:
  ModuleLan();  // creates the WifiRuntime, stopped, serving the embedded asset table
  ~ModuleLan(); // stops the LAN host and waits for its threads
  ModuleLan(const ModuleLan &) = delete;
  ModuleLan &operator=(const ModuleLan &) = delete;

  // The module must outlive the table's calls.
  void enregistrerCommandes(TableCommandes &table);

private:
  struct Etat;
  std::unique_ptr<Etat> m_etat;
};

} // namespace korval::shell
