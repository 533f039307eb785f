/*
 * Tests the bridge that turns a JSON message from the page into a TableCommandes call. A valid
 * call runs on an Executeur thread, and its reply comes back through a posting function onto the
 * loop thread. Malformed or refused calls are answered at once on the caller's thread. BoucleEssai
 * plays the loop: poster queues tasks under a mutex, and pomperJusqua runs them on the test
 * thread, which makes the test thread the loop thread.
 */
#include "korval/shell/pont.hh"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

using namespace korval::shell;
using nlohmann::json;

namespace {

// Stands in for the window's event loop: tasks posted from command threads queue here and
// run only when the test thread pumps them, as GLib's main loop would.
class BoucleEssai {
public:
  void poster(std::function<void()> tache) {
    {
      std::lock_guard v(m_verrou);
      m_taches.push_back(std::move(tache));
    }
    // Notifying after the lock is released lets the woken pump take the lock at once.
    m_signal.notify_all();
  }
  // Runs posted tasks until `fini` holds; false when nothing arrives for 10 s.
  bool pomperJusqua(const std::function<bool()> &fini) {
    while (!fini()) {
      std::function<void()> tache;
      {
        std::unique_lock v(m_verrou);
        // The predicate form handles spurious wakeups. A false return means 10 s passed with the
        // queue still empty.
        if (!m_signal.wait_for(v, std::chrono::seconds(10), [this] { return !m_taches.empty(); })) return false;
        tache = std::move(m_taches.front());
        m_taches.pop_front();
      }
      // The task runs outside the lock, so it can post further tasks without blocking on m_verrou.
      tache();
    }
    return true;
  }

private:
  std::mutex m_verrou;
  std::condition_variable m_signal;
  std::deque<std::function<void()>> m_taches;
};

} // namespace

TEST(Pont, ExecuteHorsBoucleEtRepondSurLaBoucle) {
  TableCommandes table;
  // The test thread pumps the queue, so it is the loop thread.
  const auto filBoucle = std::this_thread::get_id();
  std::thread::id filCommande;
  table.ajouter("ouvrir_url_externe", {{"url", TypeArgument::Texte}}, [&](const ArgumentsAppel &a) {
    filCommande = std::this_thread::get_id();
    return ResultatCommande::texte(a.texte("url"));
  });
  Executeur executeur(2);
  BoucleEssai boucle;
  // Every post goes to BoucleEssai, so replies run only while the test is pumping.
  Pont pont(table, executeur, [&](std::function<void()> t) { boucle.poster(std::move(t)); });

  std::optional<std::string> reponse;
  std::thread::id filReponse;
  pont.recevoir(R"({"nom":"ouvrir_url_externe","args":{"url":"https://wa.me/1"}})", [&](std::string r) {
    filReponse = std::this_thread::get_id();
    reponse = std::move(r);
  });
  ASSERT_TRUE(boucle.pomperJusqua([&] { return reponse.has_value(); }));
  EXPECT_EQ(json::parse(*reponse), json({{"ok", true}, {"valeur", "https://wa.me/1"}}));
  // The handler ran on a worker, while the reply callback ran on the loop thread.
  EXPECT_NE(filCommande, filBoucle);
  EXPECT_EQ(filReponse, filBoucle);
}

TEST(Pont, RefusImmediatsSansPasserParLesFilsDeCommande) {
  TableCommandes table;
  table.ajouter("revoquer_session_wifi", {{"token", TypeArgument::Texte}},
                [](const ArgumentsAppel &) { return ResultatCommande::rien(); });
  Executeur executeur(1);
  // Any post fails the test, which proves refusals never go through the loop.
  Pont pont(table, executeur, [](std::function<void()>) { FAIL() << "aucun passage par la boucle attendu"; });

  // A missing or mistyped argument passes the table's own message through. An unknown name, text
  // that is not JSON and an object without nom each give a fixed message.
  const std::pair<const char *, const char *> cas[] = {
      {R"({"nom":"revoquer_session_wifi","args":{}})", "Commande revoquer_session_wifi : argument « token » manquant."},
      {R"({"nom":"revoquer_session_wifi","args":{"token":5}})",
       "Commande revoquer_session_wifi : argument « token » invalide (texte attendu)."},
      {R"({"nom":"x"})", "Commande inconnue : x"},
      {"pas du json", "Appel natif invalide."},
      {R"({"args":{}})", "Appel natif invalide."},
  };
  // There is no pumping here, so each reply must already be set when recevoir returns.
  for (const auto &[message, attendu] : cas) {
    std::optional<std::string> reponse;
    pont.recevoir(message, [&](std::string r) { reponse = std::move(r); });
    ASSERT_TRUE(reponse) << message;
    EXPECT_EQ(json::parse(*reponse), json({{"ok", false}, {"erreur", attendu}})) << message;
  }
}

// Two slow commands in flight at once must overlap: the first waits for the second to start.
TEST(Pont, PlusieursCommandesEnMemeTemps) {
  TableCommandes table;
  std::mutex m;
  std::condition_variable cv;
  int demarrees = 0;
  // Each call counts itself in, then waits up to 10 s for the other. If the two did not run at
  // once, the first would time out and answer echec.
  table.ajouter("attendre", {}, [&](const ArgumentsAppel &) {
    std::unique_lock v(m);
    ++demarrees;
    cv.notify_all();
    const bool ensemble = cv.wait_for(v, std::chrono::seconds(10), [&] { return demarrees == 2; });
    return ensemble ? ResultatCommande::rien() : ResultatCommande::echec("seule");
  });
  // Four workers allow both calls to be in flight together.
  Executeur executeur(4);
  BoucleEssai boucle;
  Pont pont(table, executeur, [&](std::function<void()> t) { boucle.poster(std::move(t)); });
  std::vector<std::string> reponses;
  for (int i = 0; i < 2; ++i)
    pont.recevoir(R"({"nom":"attendre"})", [&](std::string r) { reponses.push_back(std::move(r)); });
  ASSERT_TRUE(boucle.pomperJusqua([&] { return reponses.size() == 2; }));
  // rien() is serialised with valeur set to null.
  for (const auto &r : reponses) EXPECT_EQ(json::parse(r), json({{"ok", true}, {"valeur", nullptr}}));
}

TEST(Pont, ReponseLisibleMemeAvecUnCheminNonUtf8) {
  // The reply must still parse as JSON when the text holds the byte 0xff, which is not valid
  // UTF-8.
  const std::string r = Pont::reponseJson(ResultatCommande::texte("/home/\xff/x.pdf"));
  EXPECT_TRUE(json::parse(r)["ok"].get<bool>());
}
