/*
 * Checks how TableCommandes validates arguments before running a handler. TableEssai registers
 * four commands with typed argument lists and counts every handler run, so a test can tell a
 * refusal from an execution; panne always throws, to show how exceptions are reported. FICHIER_OK
 * is a complete valid call, and sans and avec derive variants from it by removing or replacing one
 * key. invoquer returns ok with an optional valeur, or a French message naming the command and the
 * argument.
 */
#include "korval/shell/table_commandes.hh"

#include <gtest/gtest.h>

#include <stdexcept>

using korval::shell::ArgumentsAppel;
using korval::shell::ResultatCommande;
using korval::shell::TableCommandes;
using korval::shell::TypeArgument;
using nlohmann::json;

namespace {

// Every handler increments executions, and the refusal cases expect it to stay at 0.
struct TableEssai {
  TableCommandes table;
  int executions = 0;
  TableEssai() {
    table.ajouter("enregistrer_fichier_local",
                  {{"dossierApp", TypeArgument::Texte},
                   {"nomFichier", TypeArgument::Texte},
                   {"contenuBase64", TypeArgument::Texte},
                   {"ouvrirApres", TypeArgument::Booleen}},
                  [this](const ArgumentsAppel &a) {
                    ++executions;
                    // The result encodes both arguments: a.pdf with ouvrirApres false gives
                    // a.pdf-.
                    return ResultatCommande::texte(a.texte("nomFichier") + (a.booleen("ouvrirApres") ? "+" : "-"));
                  });
    table.ajouter("demarrer_serveur_wifi", {{"port", TypeArgument::Port}, {"snapshotJson", TypeArgument::Texte}},
                  [this](const ArgumentsAppel &a) {
                    ++executions;
                    // Echoes the validated port, so the boundary test sees the exact value that
                    // was accepted.
                    return ResultatCommande::texte(std::to_string(a.port("port")));
                  });
    table.ajouter("arreter_serveur_wifi", {}, [this](const ArgumentsAppel &) {
      ++executions;
      return ResultatCommande::rien();
    });
    // The explicit return type lets a lambda that only throws still match the handler signature.
    table.ajouter("panne", {}, [](const ArgumentsAppel &) -> ResultatCommande { throw std::runtime_error("boum"); });
  }
};

const json FICHIER_OK = {
    {"dossierApp", "KORVAL"}, {"nomFichier", "a.pdf"}, {"contenuBase64", "QUJD"}, {"ouvrirApres", false}};

// Takes the object by value, so FICHIER_OK itself is never changed.
json sans(json objet, const char *nom) {
  objet.erase(nom);
  return objet;
}

json avec(json objet, const char *nom, json valeur) {
  objet[nom] = std::move(valeur);
  return objet;
}

} // namespace

TEST(TableCommandes, ExecuteAvecArgumentsConformesEtIgnoreLesAutres) {
  TableEssai e;
  // The undeclared key enTrop is ignored, not refused.
  auto r = e.table.invoquer("enregistrer_fichier_local", avec(FICHIER_OK, "enTrop", 1));
  ASSERT_TRUE(r.ok) << r.erreur;
  EXPECT_EQ(r.valeur, "a.pdf-");
  // A null JSON value is accepted as no arguments for a command that declares none, and rien()
  // leaves valeur empty.
  EXPECT_EQ(e.table.invoquer("arreter_serveur_wifi", json()).valeur, std::nullopt);
  EXPECT_TRUE(e.table.invoquer("arreter_serveur_wifi", json::object()).ok);
}

struct CasRefus {
  const char *commande;
  json arguments;
  const char *message;
};

class RefusAvantExecution : public ::testing::TestWithParam<CasRefus> {};

// A refused call names the command and the argument, and the handler never runs.
TEST_P(RefusAvantExecution, MessageEtAucuneExecution) {
  TableEssai e;
  auto r = e.table.invoquer(GetParam().commande, GetParam().arguments);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.erreur, GetParam().message);
  EXPECT_EQ(e.executions, 0);
}

// Values are never coerced: the string 'true' and null fail a Booleen, 12 fails a Texte, and the
// string '47820' or 47820.5 fail a Port. A null argument set is read as an empty object, so the
// first declared argument, dossierApp, is reported missing. An array is rejected as a whole.
INSTANTIATE_TEST_SUITE_P(
    Table, RefusAvantExecution,
    ::testing::Values(
        CasRefus{"enregistrer_fichier_local", sans(FICHIER_OK, "ouvrirApres"),
                 "Commande enregistrer_fichier_local : argument « ouvrirApres » manquant."},
        CasRefus{"enregistrer_fichier_local", avec(FICHIER_OK, "ouvrirApres", "true"),
                 "Commande enregistrer_fichier_local : argument « ouvrirApres » invalide (booléen attendu)."},
        CasRefus{"enregistrer_fichier_local", avec(FICHIER_OK, "ouvrirApres", nullptr),
                 "Commande enregistrer_fichier_local : argument « ouvrirApres » invalide (booléen attendu)."},
        CasRefus{"enregistrer_fichier_local", avec(FICHIER_OK, "contenuBase64", 12),
                 "Commande enregistrer_fichier_local : argument « contenuBase64 » invalide (texte attendu)."},
        // Argument names are case-sensitive.
        CasRefus{"enregistrer_fichier_local", avec(sans(FICHIER_OK, "dossierApp"), "dossierapp", "K"),
                 "Commande enregistrer_fichier_local : argument « dossierApp » manquant."},
        CasRefus{"enregistrer_fichier_local", json(),
                 "Commande enregistrer_fichier_local : argument « dossierApp » manquant."},
        CasRefus{"enregistrer_fichier_local", json::array({1, 2}),
                 "Commande enregistrer_fichier_local : les arguments doivent former un objet JSON."},
        CasRefus{"demarrer_serveur_wifi",
                 {{"port", 65536}, {"snapshotJson", "{}"}},
                 "Commande demarrer_serveur_wifi : argument « port » invalide (entier de 0 à 65535 attendu)."},
        CasRefus{"demarrer_serveur_wifi",
                 {{"port", -1}, {"snapshotJson", "{}"}},
                 "Commande demarrer_serveur_wifi : argument « port » invalide (entier de 0 à 65535 attendu)."},
        CasRefus{"demarrer_serveur_wifi",
                 {{"port", 47820.5}, {"snapshotJson", "{}"}},
                 "Commande demarrer_serveur_wifi : argument « port » invalide (entier de 0 à 65535 attendu)."},
        CasRefus{"demarrer_serveur_wifi",
                 {{"port", "47820"}, {"snapshotJson", "{}"}},
                 "Commande demarrer_serveur_wifi : argument « port » invalide (entier de 0 à 65535 attendu)."},
        CasRefus{"demarrer_serveur_wifi",
                 {{"port", 47820}},
                 "Commande demarrer_serveur_wifi : argument « snapshotJson » manquant."},
        CasRefus{"commande_inexistante", json::object(), "Commande inconnue : commande_inexistante"}));

TEST(TableCommandes, PortAuxBornes) {
  TableEssai e;
  // Both ends of the range pass and come back as text. An empty snapshotJson passes too, because
  // Texte checks only the type.
  EXPECT_EQ(e.table.invoquer("demarrer_serveur_wifi", {{"port", 0}, {"snapshotJson", ""}}).valeur, "0");
  EXPECT_EQ(e.table.invoquer("demarrer_serveur_wifi", {{"port", 65535}, {"snapshotJson", ""}}).valeur, "65535");
}

TEST(TableCommandes, UneExceptionDevientUnMessage) {
  TableEssai e;
  // invoquer catches the exception and appends its text to a fixed prefix that names the command.
  auto r = e.table.invoquer("panne", json::object());
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.erreur, "Erreur interne de la commande panne : boum");
}
