#include "korval/shell/commandes_lan.hh"

#include <gtest/gtest.h>

using namespace korval::shell;
using nlohmann::json;

// The commands exist with their argument declarations, so the page's calls are checked
// before they reach the LAN host.
TEST(CommandesLan, CommandesDeclarees) {
  ModuleLan module;
  TableCommandes table;
  module.enregistrerCommandes(table);
  for (const char *nom : {"demarrer_serveur_wifi", "arreter_serveur_wifi", "etat_serveur_wifi", "maj_snapshot_wifi",
                          "tirer_mutations_wifi", "confirmer_mutations_wifi", "revoquer_session_wifi",
                          "bloquer_appareil_wifi", "debloquer_appareil_wifi"})
    EXPECT_TRUE(table.contient(nom)) << nom;

  EXPECT_EQ(table.invoquer("demarrer_serveur_wifi", {{"port", "47820"}, {"snapshotJson", "{}"}}).erreur,
            "Commande demarrer_serveur_wifi : argument « port » invalide (entier de 0 à 65535 attendu).");
  EXPECT_EQ(table.invoquer("maj_snapshot_wifi", json::object()).erreur,
            "Commande maj_snapshot_wifi : argument « snapshotJson » manquant.");
  EXPECT_EQ(table.invoquer("revoquer_session_wifi", {{"token", nullptr}}).erreur,
            "Commande revoquer_session_wifi : argument « token » invalide (texte attendu).");

  // Stopped at start: the state answers and stopping twice never fails.
  auto etat = table.invoquer("etat_serveur_wifi", json::object());
  ASSERT_TRUE(etat.ok) << etat.erreur;
  ASSERT_TRUE(etat.valeur);
  EXPECT_EQ(json::parse(*etat.valeur).value("actif", true), false);
  EXPECT_TRUE(table.invoquer("arreter_serveur_wifi", json::object()).ok);
}
