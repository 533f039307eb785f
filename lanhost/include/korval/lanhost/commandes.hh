// The native LAN commands as the desktop shell's command table calls them.
// Arguments arrive already decoded and type-checked by the shell's bridge; each command
// answers a text, nothing, or a French error text, and never throws.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace korval::lanhost {

class WifiRuntime;

struct ResultatCommande {
  bool ok = true;
  std::optional<std::string> valeur; // the command's text; nullopt when it answers nothing
  std::string erreur;                // French message when !ok

  static ResultatCommande texte(std::string v) { return {true, std::move(v), {}}; }
  static ResultatCommande rien() { return {true, std::nullopt, {}}; }
  static ResultatCommande echec(std::string e) { return {false, std::nullopt, std::move(e)}; }
};

ResultatCommande demarrer_serveur_wifi(WifiRuntime &rt, std::uint16_t port, const std::string &snapshot_json);
ResultatCommande arreter_serveur_wifi(WifiRuntime &rt);
ResultatCommande etat_serveur_wifi(WifiRuntime &rt);
ResultatCommande maj_snapshot_wifi(WifiRuntime &rt, const std::string &snapshot_json);
ResultatCommande tirer_mutations_wifi(WifiRuntime &rt);
ResultatCommande revoquer_session_wifi(WifiRuntime &rt, const std::string &token);
// The pull's second step: the changes up to the cursor a pull gave are stored by the
// principal and leave the host. Answers {"ok":true,"confirmees":N}.
ResultatCommande confirmer_mutations_wifi(WifiRuntime &rt, const std::string &curseur);
// The owner refuses a device that keeps failing to sign in ("cle" of a shown attempt).
ResultatCommande bloquer_appareil_wifi(WifiRuntime &rt, const std::string &cle);
// The owner lets a blocked device try again.
ResultatCommande debloquer_appareil_wifi(WifiRuntime &rt, const std::string &cle);

} // namespace korval::lanhost
