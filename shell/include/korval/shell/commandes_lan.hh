// The six LAN commands and the one WifiRuntime they share, created (stopped) before the
// window opens. When the program is built without the LAN host each command answers
// MESSAGE_HOTE_LAN_ABSENT instead, with the same argument declarations.
#pragma once
#include <memory>

#include "korval/shell/table_commandes.hh"

namespace korval::shell {

inline constexpr const char *MESSAGE_HOTE_LAN_ABSENT = "Partage Wi-Fi local indisponible dans cette version.";

class ModuleLan {
public:
  ModuleLan();  // creates the WifiRuntime when the LAN host is built in
  ~ModuleLan(); // stops the LAN host and waits for its threads
  ModuleLan(const ModuleLan &) = delete;
  ModuleLan &operator=(const ModuleLan &) = delete;

  bool disponible() const;
  // The module must outlive the table's calls.
  void enregistrer_commandes(TableCommandes &table);

private:
  struct Etat;
  std::unique_ptr<Etat> m_etat;
};

} // namespace korval::shell
