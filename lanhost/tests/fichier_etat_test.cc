#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "aide_test.hh"
#include "dossier_temp.hh"
#include "droits_test.hh"
#include "fichier_etat.hh"
#include "journal_etat.hh"
#include "korval/plateforme/environnement.hh"
#include "systeme.hh"

using namespace korval::lanhost;
using namespace korval::lanhost::test;

TEST(NettoyerNomFichier, Cas) {
  const struct {
    const char *nom, *attendu;
  } cas[] = {{"com.korval.santelia", "com.korval.santelia"},
             {"", "com.korval.app"},
             {"com..korval", "com.korval.app"},
             {" .com.korval.santelia. ", "com.korval.santelia"},
             {"com.korvàl", "com.korv_l"},
             {"a/b\\c", "a_b_c"},
             {"...", "com.korval.app"},
             {"\t x", "_ x"}};
  for (const auto &c : cas) EXPECT_EQ(nettoyerNomFichier(c.nom, "com.korval.app"), c.attendu) << c.nom;
}

TEST(FichierEtat, EmplacementSelonLEnvironnement) {
  using Env = std::map<std::string, std::string>;
  const struct {
    Env env;
    std::optional<std::string> base;
  } cas[] = {
      {{{"LOCALAPPDATA", "/l"}, {"XDG_DATA_HOME", "/x"}, {"HOME", "/h"}}, "/l"},
      // A user name outside the ANSI code page comes back letter for letter.
      {{{"LOCALAPPDATA", "C:/Users/Mbuyì Zoé/AppData/Local"}}, "C:/Users/Mbuyì Zoé/AppData/Local"},
#ifdef _WIN32
      // Windows has one place for it: the XDG folders of a Unix desktop mean nothing there.
      {{{"LOCALAPPDATA", ""}, {"XDG_DATA_HOME", "/x"}, {"HOME", "/h"}}, std::nullopt},
      {{{"HOME", "/h"}}, std::nullopt},
#else
      {{{"LOCALAPPDATA", ""}, {"XDG_DATA_HOME", "/x"}, {"HOME", "/h"}}, "/x"},
      {{{"HOME", "/h"}}, "/h/.local/share"},
#endif
      {{}, std::nullopt},
  };
  for (const auto &c : cas) {
    const auto base = baseEtatDepuisEnvironnement([&](const char *nom) -> std::optional<std::string> {
      const auto it = c.env.find(nom);
      return it == c.env.end() ? std::nullopt : std::optional(it->second);
    });
    EXPECT_EQ(base ? std::optional(korval::plateforme::texteDuChemin(*base)) : std::nullopt, c.base);
  }
  // Compared as paths: Windows joins with its own separator.
  EXPECT_EQ(cheminFichierEtat("/l", " com.korval.santelia."),
            std::filesystem::path("/l") / "KORVAL" / "com.korval.santelia" / "wifi_state.json");
}

TEST(FichierEtat, AllerRetourEtDroits) {
  DossierTemp dossier;
  Banc b;
  const std::string jeton = b.connecter("oper", "c-oper");
  b.connecter("lect", "c-lect");
  b.etat.sessions[1]["revoquee"] = true;
  b.etat.applied_op_uuids.ajouter("a", T0, T0);
  b.etat.applied_op_uuids.ajouter("b", T0 + 1, T0);
  b.etat.revision = 7;
  enregistrerEtatWifi(b.etat, dossier.chemin);

  const auto chemin = cheminFichierEtat(dossier.chemin, "com.korval.santelia");
  const auto texte = lireFichier(chemin);
  ASSERT_TRUE(texte);
  EXPECT_EQ(*texte, contenuFichierEtat(b.etat));
  EXPECT_TRUE(texte->starts_with(R"({"appareils_bloques":[],"applied_op_ms":[1773039901042,1773039901043],)"
                                 R"("applied_op_uuids":["a","b"],"instance":")"))
      << *texte;
  EXPECT_NE(texte->find(R"("journal":1,"mutations":[],"mutations_seq":0,"revision":7,"secret":")"), std::string::npos)
      << *texte;
  if (test::droitsVerifiables()) {
    EXPECT_TRUE(test::proprietaireSeul(chemin));
  }
  EXPECT_FALSE(std::filesystem::exists(chemin.string() + ".tmp"));

  EtatHoteWifi relu;
  relu.identifiant_paquet = "com.korval.santelia";
  chargerEtatWifi(relu, dossier.chemin, T0 + 1000);
  ASSERT_EQ(relu.sessions.size(), 1u); // the finished session is pruned
  EXPECT_EQ(relu.sessions[0]["token"], jeton);
  EXPECT_EQ(relu.applied_op_uuids.identifiants(), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(relu.revision, 7u);
}

TEST(FichierEtat, ChargementMembreParMembre) {
  DossierTemp dossier;
  const auto chemin = cheminFichierEtat(dossier.chemin, "com.korval.app");
  std::filesystem::create_directories(chemin.parent_path());
  const auto ecrire = [&](const std::string &t) { std::ofstream(chemin, std::ios::trunc) << t; };
  const std::int64_t heure = 3'600'000;
  const Json sessions = Json::array({Json{{"token", "23h"}, {"expire_le_ms", T0 + heure}},
                                     Json{{"token", "25h"}, {"expire_le_ms", T0 - heure}}, Json{{"token", "sans"}},
                                     Json{{"token", "rev"}, {"expire_le_ms", T0 + heure}, {"revoquee", true}}});
  ecrire(serialiser(Json{{"applied_op_uuids", Json::array({"a", 7, "b"})}, {"revision", 40}, {"sessions", sessions}}));
  EtatHoteWifi e;
  e.revision = 3;
  chargerEtatWifi(e, dossier.chemin, T0);
  ASSERT_EQ(e.sessions.size(), 1u);
  EXPECT_EQ(e.sessions[0]["token"], "23h");
  EXPECT_EQ(e.applied_op_uuids.identifiants(), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(e.revision, 40u);
  appliquerSnapshot(e, Json{{"structure", {{"nomOrganisme", "Autre"}}}});
  EXPECT_EQ(e.revision, 41u);

  ecrire(R"({"revision":2,"sessions":{},"applied_op_uuids":"x"})"); // wrong types ignored, revision never goes back
  chargerEtatWifi(e, dossier.chemin, T0);
  EXPECT_EQ(e.revision, 41u);
  EXPECT_EQ(e.sessions.size(), 1u);
  EXPECT_EQ(e.applied_op_uuids.taille(), 2u);

  for (const std::string invalide : {"{", "\xFF\xFE", "[1]", ""}) {
    ecrire(invalide);
    chargerEtatWifi(e, dossier.chemin, T0);
    EXPECT_EQ(e.sessions.size(), 1u);
  }
}

TEST(FichierEtat, SansEmplacementRienNEstEcrit) {
  DossierTemp dossier;
  Banc b;
  b.connecter("oper", "c-oper");
  enregistrerEtatWifi(b.etat, std::nullopt);
  chargerEtatWifi(b.etat, std::nullopt, T0);
  EXPECT_EQ(b.etat.sessions.size(), 1u);
  // An unwritable place is ignored too.
  std::ofstream(dossier.chemin / "KORVAL") << "un fichier, pas un dossier";
  enregistrerEtatWifi(b.etat, dossier.chemin);
  EXPECT_TRUE(std::filesystem::is_regular_file(dossier.chemin / "KORVAL"));
}

namespace {

// A host whose every write goes through the writer thread, as in the product, and the state a
// restart would read back from the same folder.
struct BancDisque {
  DossierTemp dossier;
  Banc b;
  EcrivainEtat ecrivain;
  std::string gest;

  BancDisque() {
    gest = b.connecter("gest.a", "c-gest", "mdp-c-gest");
    ecrire();
  }
  void ecrire() {
    if (auto e = preparerEcriture(b.etat, dossier.chemin, ecrivain.enEchec()))
      ecrivain.attendre(ecrivain.soumettre(*e));
  }
  ContexteApi ctx() {
    return ContexteApi{b.etat, b.maintenant, [this] { ecrire(); }};
  }
  Reponse changer(const std::string &corps) {
    auto c = ctx();
    return accepterChangement(c, gest, corps);
  }
  EtatHoteWifi relire(std::int64_t maintenant) const {
    EtatHoteWifi e;
    appliquerSnapshot(e, snapshotDeBase());
    chargerEtatWifi(e, dossier.chemin, maintenant);
    return e;
  }
  std::filesystem::path journal() const {
    return cheminFichierEtat(dossier.chemin, "com.korval.santelia").parent_path() / NOM_JOURNAL_ETAT;
  }
};

std::string upsert(const std::string &op, const std::string &id) {
  return R"({"type":"upsert","table":"rdv","op_uuid":")" + op + R"(","record":{"id":")" + id + R"("}})";
}

} // namespace

// Between two whole files, each write is one journal line; reading back gives the same
// sessions, applied ids, revision and pending changes as the memory had at the last write.
TEST(FichierEtat, JournalRelitLEtatDeLaDerniereEcriture) {
  BancDisque d;
  ASSERT_EQ(d.changer(upsert("o1", "r1")).code, 200);
  ASSERT_EQ(d.changer(R"({"type":"delete","table":"patients_dossiers","op_uuid":"o2","id":"p1"})").code, 200);
  d.b.maintenant += 1000;
  auto c = d.ctx();
  ASSERT_EQ(routeLogin(c, R"({"identifiant":"oper","pin_hash_hex":"pin-c-oper"})").code, 200);
  EXPECT_GT(std::filesystem::file_size(d.journal()), 0u);

  const EtatHoteWifi relu = d.relire(d.b.maintenant);
  EXPECT_EQ(relu.sessions, d.b.etat.sessions);
  EXPECT_EQ(relu.applied_op_uuids.identifiants(), (std::vector<std::string>{"o1", "o2"}));
  EXPECT_EQ(relu.revision, d.b.etat.revision);
  EXPECT_EQ(relu.mutations, d.b.etat.mutations);
  // The pending changes are laid over the data again, as a publication would.
  EXPECT_EQ(relu.tables.at("rdv")[0]["id"], "r1");
  EXPECT_TRUE(relu.tables.at("patients_dossiers").empty());

  // Confirmed changes leave the file with the next write.
  confirmerChangements(d.b.etat, tirerChangements(d.b.etat, d.b.maintenant)["curseur"].get<std::string>());
  d.ecrire();
  EXPECT_TRUE(d.relire(d.b.maintenant).mutations.empty());
  EXPECT_EQ(d.relire(d.b.maintenant).applied_op_uuids.taille(), 2u);
}

// What a crash can leave behind: a line cut before its end (never flushed, never answered),
// and lines a whole file already covers (the crash fell between the rename and the emptying).
TEST(FichierEtat, JournalApresUnArretBrutal) {
  BancDisque d;
  ASSERT_EQ(d.changer(upsert("o1", "r1")).code, 200);
  const std::string lignes = lireFichier(d.journal()).value_or("");
  ASSERT_FALSE(lignes.empty());
  ajouterAuFichier(d.journal(), R"({"applied":[["perdu",1]],"mutations":[],"revision":99,"seq":)");
  EtatHoteWifi relu = d.relire(d.b.maintenant);
  EXPECT_EQ(relu.applied_op_uuids.identifiants(), std::vector<std::string>{"o1"});
  EXPECT_EQ(relu.revision, d.b.etat.revision);

  enregistrerEtatWifi(d.b.etat, d.dossier.chemin); // whole file, journal emptied
  EXPECT_EQ(lireFichier(d.journal()).value_or("?"), "");
  ajouterAuFichier(d.journal(), lignes); // as if the emptying had not reached the disk
  relu = d.relire(d.b.maintenant);
  EXPECT_EQ(relu.mutations.size(), 1u); // not twice
  EXPECT_EQ(relu.applied_op_uuids.taille(), 1u);
}

// The writer in front of a folder it cannot write: answers go on, and the first write that
// works again states the whole state.
TEST(FichierEtat, EcritureImpossiblePuisRetablie) {
  BancDisque d;
  const auto dossierEtat = d.journal().parent_path();
  std::filesystem::remove_all(dossierEtat);
  std::ofstream(dossierEtat) << "un fichier à la place du dossier";
  EXPECT_EQ(d.changer(upsert("o1", "r1")).code, 200);
  EXPECT_TRUE(d.ecrivain.enEchec());
  std::filesystem::remove(dossierEtat);
  EXPECT_EQ(d.changer(upsert("o2", "r2")).code, 200);
  EXPECT_FALSE(d.ecrivain.enEchec());
  EXPECT_EQ(d.relire(d.b.maintenant).applied_op_uuids.identifiants(), (std::vector<std::string>{"o1", "o2"}));
}

// A state file written before the two-step pull (no numbers, no cursor, no secret) still
// loads: its pending changes get numbers in their order, and a cursor of that host then
// confirms exactly them.
TEST(FichierEtat, AncienFichierSansNumerosNiSecret) {
  DossierTemp dossier;
  const auto chemin = cheminFichierEtat(dossier.chemin, "com.korval.app");
  std::filesystem::create_directories(chemin.parent_path());
  std::ofstream(chemin) << R"({"applied_op_uuids":["o1","o2"],"revision":5,"sessions":[],"mutations":[)"
                        << R"({"op_uuid":"o1","record":{"id":"r1"},"table":"rdv","type":"upsert"},)"
                        << R"({"id":"r0","op_uuid":"o2","table":"rdv","type":"delete"}]})";
  EtatHoteWifi e;
  chargerEtatWifi(e, dossier.chemin, T0);
  ASSERT_EQ(e.mutations.size(), 2u);
  EXPECT_EQ(e.mutations[0]["seq"], 1);
  EXPECT_EQ(e.mutations[1]["seq"], 2);
  EXPECT_EQ(e.secret_hote.size(), 64u);
  EXPECT_FALSE(e.instance.empty());
  const Json tirage = tirerChangements(e, T0);
  EXPECT_EQ(tirage["curseur"], e.instance + ":2");
  EXPECT_EQ(confirmerChangements(e, tirage["curseur"].get<std::string>()), 2u);
  EXPECT_TRUE(e.mutations.empty());
}
