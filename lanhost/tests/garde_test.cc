// Sign-in guessing against one account, the salt route's answers and limit, and sessions that
// leave the host while it runs: the pure handlers under a moved clock.
#include <gtest/gtest.h>

#include "aide_test.hh"
#include "garde.hh"
#include "index_sessions.hh"

using namespace korval::lanhost;
using namespace korval::lanhost::test;

namespace {

struct Essai {
  std::uint16_t code = 0;
  Json corps;
};

// One sign-in to "oper" from `adresse`; `pin` right or not; an optional credential or code.
Essai connexion(Banc &b, const std::string &adresse, bool bonPin, const std::string &jeton = {},
                const std::string &code = {}) {
  auto c = b.ctx();
  c.adresse = adresse;
  const auto r = routeLogin(c, serialiser(Json{{"identifiant", "oper"},
                                               {"pin_hash_hex", bonPin ? "pin-c-oper" : "faux"},
                                               {"device_label", "Téléphone"},
                                               {"jeton_appareil", jeton},
                                               {"code_invite", code}}));
  return {r.code, Json::parse(r.corps)};
}

std::string nouvelleAdresse() {
  static int n = 0;
  ++n;
  return "10." + std::to_string(n / 65536 % 256) + "." + std::to_string(n / 256 % 256) + "." + std::to_string(n % 256);
}

// The attacker's turn: wrong PINs from new addresses until one is not examined (at most 5).
int attaquer(Banc &b) {
  int examines = 0;
  for (int i = 0; i < 5 && connexion(b, nouvelleAdresse(), false).code == 401; ++i) ++examines;
  return examines;
}

} // namespace

// A device that signed in before keeps getting in with the right PIN, minute after minute,
// while an attacker sends wrong PINs from ever new addresses; and the attacker's guesses
// examined against the account stay within the slow allowance.
TEST(Garde, UnAppareilConnuEntreMalgreLesDevinettes) {
  Banc b;
  const Essai premiere = connexion(b, "10.9.9.9", true);
  ASSERT_EQ(premiere.code, 200);
  const std::string jeton = premiere.corps["jeton_appareil"];
  ASSERT_FALSE(jeton.empty());
  int refus = 0, examines = 0;
  for (int minute = 0; minute < 24 * 60; ++minute) {
    examines += attaquer(b);
    const Essai e = connexion(b, "10.9.9.9", true, jeton);
    if (e.code != 200)
      ++refus;
    else
      EXPECT_EQ(e.corps["jeton_appareil"], jeton); // kept as it is
    b.maintenant += 60'000;
  }
  EXPECT_EQ(refus, 0);
  EXPECT_LE(examines, 100 + static_cast<int>(QUOTA_COMPTE_MAX));
  // A credential made for another account, or altered, is no credential.
  std::string altere = jeton;
  altere.back() = altere.back() == '0' ? '1' : '0';
  for (const std::string &faux : {altere, std::string("x.y"), jeton.substr(0, 24)})
    EXPECT_TRUE(appareilDuJeton(b.etat, "c-gest", faux).empty()) << faux;
  EXPECT_TRUE(appareilDuJeton(b.etat, "c-gest", jeton).empty());
  EXPECT_EQ(appareilDuJeton(b.etat, "c-oper", jeton), jeton.substr(0, 24));
}

// The device's own failures still count for it, and only for it.
TEST(Garde, UnAppareilConnuEstJugeSurSesPropresEchecs) {
  Banc b;
  const std::string jeton = connexion(b, "10.9.9.9", true).corps["jeton_appareil"];
  for (int i = 0; i < 5; ++i) EXPECT_EQ(connexion(b, "10.9.9.9", false, jeton).code, 401);
  EXPECT_EQ(connexion(b, "10.9.9.9", true, jeton).code, 429);
  EXPECT_EQ(connexion(b, "10.8.8.8", true).code, 200); // another device is not held back
  b.maintenant += 30'001;
  EXPECT_EQ(connexion(b, "10.9.9.9", true, jeton).code, 200);
}

// A new phone: without anything, the slow allowance the attacker drains; with a live
// invitation the owner gave for this account, at once; with the attacker blocked, at once.
TEST(Garde, NouveauTelephoneParInvitationOuBlocage) {
  Banc b;
  attaquer(b);
  attaquer(b);
  attaquer(b);
  const Essai sans = connexion(b, "10.7.7.7", true);
  EXPECT_EQ(sans.code, 429);
  EXPECT_TRUE(sans.corps["erreur"].get<std::string>().starts_with(
      "Trop de tentatives de connexion incorrectes pour ce compte. Réessayez dans "));
  EXPECT_EQ(connexion(b, "10.7.7.7", true, {}, "999999").code, 429); // not a live code
  EXPECT_EQ(connexion(b, "10.7.7.7", true, {}, "123456").code, 200);
  // The code is used up by that sign-in.
  EXPECT_EQ(connexion(b, "10.7.7.8", true, {}, "123456").code, 429);
}

// What the owner sees, the block, and the unblock that forgets the failures.
TEST(Garde, EchecsMontresBlocageEtDeblocage) {
  Banc b;
  for (int i = 0; i < 2; ++i) connexion(b, "10.5.5.5", false);
  EXPECT_TRUE(tentativesAMontrer(b.etat).empty()); // two are a typo, not a pattern
  connexion(b, "10.5.5.5", false);
  const Json vues = tentativesAMontrer(b.etat);
  ASSERT_EQ(vues.size(), 1u);
  EXPECT_EQ(vues[0]["identifiant"], "oper");
  EXPECT_EQ(vues[0]["appareil"], "Téléphone");
  EXPECT_EQ(vues[0]["echecs"], 3);
  EXPECT_EQ(vues[0]["cle"], "adresse:10.5.5.5");
  EXPECT_EQ(vues[0]["bloque"], false);

  for (const char *invalide : {"", "adresse:", "appareil:zz", "autre:1"})
    EXPECT_FALSE(bloquerAppareil(b.etat, invalide));
  ASSERT_TRUE(bloquerAppareil(b.etat, "adresse:10.5.5.5"));
  EXPECT_EQ(tentativesAMontrer(b.etat)[0]["bloque"], true);
  b.maintenant += 86'400'000;
  const Essai bloque = connexion(b, "10.5.5.5", true);
  EXPECT_EQ(bloque.code, 403);
  EXPECT_EQ(bloque.corps["erreur"], MESSAGE_APPAREIL_BLOQUE);
  EXPECT_EQ(routeSalt(b.etat, "identifiant=oper", "10.5.5.5", b.maintenant).code, 403);

  EXPECT_FALSE(debloquerAppareil(b.etat, "adresse:10.6.6.6"));
  ASSERT_TRUE(debloquerAppareil(b.etat, "adresse:10.5.5.5"));
  EXPECT_TRUE(tentativesAMontrer(b.etat).empty());
  EXPECT_EQ(connexion(b, "10.5.5.5", true).code, 200);
}

// The salt route: an unknown identifier answered as a real account without password nor
// first access; one address gets a burst, then one answer every few seconds.
TEST(Garde, SelLimiteParAdresse) {
  Banc b;
  int acceptes = 0;
  for (int i = 0; i < 1000; ++i)
    if (routeSalt(b.etat, "identifiant=x" + std::to_string(i), "10.4.4.4", b.maintenant).code == 200) ++acceptes;
  EXPECT_EQ(acceptes, static_cast<int>(SEL_MAX));
  const Reponse refus = routeSalt(b.etat, "identifiant=oper", "10.4.4.4", b.maintenant);
  EXPECT_EQ(refus.code, 429);
  EXPECT_EQ(routeSalt(b.etat, "identifiant=oper", "10.4.4.5", b.maintenant).code, 200); // another address
  b.maintenant += SEL_RECHARGE_MS;
  EXPECT_EQ(routeSalt(b.etat, "identifiant=oper", "10.4.4.4", b.maintenant).code, 200);
}

// An account keeps at most 20 live sessions (the oldest end first); finished sessions leave
// the list while the host runs, and the next write states the whole list.
TEST(VieSessions, PlafondParCompteEtElagage) {
  Banc b;
  std::vector<std::string> jetons;
  for (int i = 0; i < 25; ++i) {
    jetons.push_back(b.connecter("oper", "c-oper"));
    b.maintenant += 1'000;
  }
  const std::string autre = b.connecter("lect", "c-lect");
  auto vivant = [&](const std::string &j) { return authentifierSession(b.etat, j, b.maintenant).ok; };
  for (int i = 0; i < 25; ++i) EXPECT_EQ(vivant(jetons[static_cast<std::size_t>(i)]), i >= 5) << i;
  EXPECT_TRUE(vivant(autre));

  elaguerSessions(b.etat, b.maintenant, true);
  EXPECT_EQ(b.etat.sessions.size(), 21u);
  EXPECT_TRUE(b.etat.suivi_ecriture.complete_requise);
  EXPECT_TRUE(vivant(jetons.back())); // the index follows the shorter list

  // A day later every session has expired; the next pruning (at most a minute away) drops them.
  b.maintenant += 25 * 3'600'000LL;
  elaguerSessions(b.etat, b.maintenant);
  EXPECT_TRUE(b.etat.sessions.empty());
}
