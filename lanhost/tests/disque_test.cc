// The real host in front of a disk that refuses its writes: no change is answered as kept
// unless it is on disk, the principal is told, and a replay once the disk is back is kept.
#include <fstream>

#include "hote_reel.hh"

using namespace korval::lanhost;
using namespace korval::lanhost::test;

namespace {

// The state's base folder is a plain file until the test removes it: every write fails.
class HoteDisqueRefuse : public HoteReel {
protected:
  std::filesystem::path base() const { return dossier.chemin / "base"; }
  OptionsRuntime options() override {
    OptionsRuntime o = HoteReel::options();
    o.base_etat = [this] { return std::optional<std::filesystem::path>(base()); };
    return o;
  }
  void SetUp() override {
    std::ofstream(base()) << "un fichier à la place du dossier";
    HoteReel::SetUp();
  }
  Json tirer() { return Json::parse(tirer_mutations_wifi(*rt).valeur.value_or("{}")); }
};

const std::string changement =
    R"({"type":"upsert","table":"patients_dossiers","op_uuid":"d-1","record":{"id":"d-1","nom":"Ngoma"}})";

} // namespace

TEST_F(HoteDisqueRefuse, RefusEn503PuisGardeQuandLeDisqueRevient) {
  const std::string jeton = connecter();
  ASSERT_FALSE(jeton.empty());
  const auto refus = post("/api/wifi/mutate", changement, jeton);
  EXPECT_EQ(refus.code, 503);
  EXPECT_EQ(Json::parse(refus.corps)["erreur"],
            "L'appareil principal ne peut pas enregistrer ce changement (disque plein ou inaccessible). Il reste sur "
            "cet appareil et sera renvoyé plus tard.");
  // The principal sees it, in the state it reads and in each pull.
  EXPECT_EQ(Json::parse(etat_serveur_wifi(*rt).valeur.value_or("{}"))["ecriture_impossible"], true);
  EXPECT_EQ(tirer()["ecriture_impossible"], true);

  // The disk is back: the device's replay is written, then answered as kept.
  std::filesystem::remove(base());
  EXPECT_EQ(post("/api/wifi/mutate", changement, jeton).code, 200);
  EXPECT_EQ(tirer()["ecriture_impossible"], false);
  redemarrer();
  const Json apres = tirer();
  ASSERT_EQ(apres["mutations"].size(), 1u);
  EXPECT_EQ(apres["mutations"][0]["op_uuid"], "d-1");
}
