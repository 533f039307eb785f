// The annotated lock and condition: a wait hands the lock back to its caller, held, whether
// it was woken or its deadline passed (the guard then releases it exactly once), and the
// run-time check of a held lock knows which thread holds it, across waits too.
#include "korval/plateforme/verrou.hh"

#include <future>
#include <gtest/gtest.h>
#include <thread>

namespace korval::plateforme {
namespace {

bool libreAilleurs(Verrou &verrou) {
  return std::async(std::launch::async,
                    [&] {
                      if (!verrou.try_lock()) return false;
                      verrou.unlock();
                      return true;
                    })
      .get();
}

TEST(Verrou, UneAttenteEchueRendLeVerrouTenuPuisLaGardeLeLibere) {
  Verrou verrou;
  Condition condition;
  {
    Garde garde(verrou);
    EXPECT_FALSE(condition.attendreJusqua(verrou, std::chrono::steady_clock::now() - std::chrono::seconds(1)));
    EXPECT_FALSE(libreAilleurs(verrou));
    EXPECT_NO_THROW(verrou.verifierTenu());
  }
  EXPECT_TRUE(libreAilleurs(verrou));
}

TEST(Verrou, LaVerificationRefuseUnFilQuiNeTientPasLeVerrou) {
  Verrou verrou;
  EXPECT_THROW(verrou.verifierTenu(), std::logic_error); // nobody holds it
  Garde garde(verrou);
  EXPECT_NO_THROW(verrou.verifierTenu());
  const bool refuseAilleurs = std::async(std::launch::async, [&] {
                                try {
                                  verrou.verifierTenu();
                                  return false;
                                } catch (const std::logic_error &) {
                                  return true;
                                }
                              }).get();
  EXPECT_TRUE(refuseAilleurs); // held, but by another thread
}

struct Boite {
  Verrou verrou;
  Condition condition;
  int valeur GUARDED_BY(verrou) = 0;
};

TEST(Verrou, LAttenteVoitCeQuUnAutreFilAEcritSousLeVerrou) {
  Boite boite;
  std::thread ecrivain([&] {
    Garde garde(boite.verrou);
    boite.valeur = 42;
    boite.condition.reveillerTous();
  });
  int lue = 0;
  {
    Garde garde(boite.verrou);
    while (boite.valeur == 0) boite.condition.attendre(boite.verrou);
    lue = boite.valeur;
  }
  ecrivain.join();
  EXPECT_EQ(lue, 42);
  EXPECT_TRUE(libreAilleurs(boite.verrou));
}

} // namespace
} // namespace korval::plateforme
