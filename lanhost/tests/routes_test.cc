/*
 * Checks that routerRequete maps each method and path to the expected Cible. The cases cover the
 * exact API routes, OPTIONS on any path, the static fallback and refused methods.
 */
#include <gtest/gtest.h>

#include "routes.hh"

using namespace korval::lanhost;

// GET or HEAD on a path that is not an exact API route falls to Statique, including a POST-only
// route read with GET and a trailing slash. Other methods fall to MethodeRefusee.
TEST(Routage, Table) {
  const struct {
    const char *methode, *chemin;
    Cible cible;
  } cas[] = {
      {"OPTIONS", "/nimporte", Cible::Options},
      {"GET", "/api/wifi/info", Cible::Info},
      {"GET", "/api/wifi/salt", Cible::Salt},
      {"POST", "/api/wifi/login", Cible::Login},
      {"POST", "/api/wifi/logout", Cible::Logout},
      {"GET", "/api/wifi/snapshot", Cible::Snapshot},
      {"POST", "/api/wifi/rejoindre", Cible::Rejoindre},
      {"POST", "/api/wifi/mutate", Cible::Mutate},
      {"GET", "/api/wifi/login", Cible::Statique},
      {"GET", "/api/wifi/mutate", Cible::Statique},
      {"HEAD", "/api/wifi/info", Cible::Statique},
      {"GET", "/api/wifi/info/", Cible::Statique},
      {"POST", "/api/wifi/info", Cible::MethodeRefusee},
      {"DELETE", "/api/wifi/mutate", Cible::MethodeRefusee},
      {"PUT", "/", Cible::MethodeRefusee},
  };
  // Each case is checked on its own, and the method and path are streamed so a failure names its
  // pair.
  for (const auto &c : cas) EXPECT_EQ(routerRequete(c.methode, c.chemin), c.cible) << c.methode << " " << c.chemin;
}
