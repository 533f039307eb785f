// Routing table (see routes.hh). An API path asked with another method falls through to
// the static files, so a GET of /api/wifi/login answers the index page.
#include "routes.hh"

namespace korval::lanhost {

namespace {

struct Route {
  std::string_view methode;
  std::string_view chemin;
  Cible cible;
};

constexpr Route ROUTES_API[] = {
    {"GET", "/api/wifi/info", Cible::Info},         {"GET", "/api/wifi/salt", Cible::Salt},
    {"POST", "/api/wifi/login", Cible::Login},      {"POST", "/api/wifi/logout", Cible::Logout},
    {"GET", "/api/wifi/snapshot", Cible::Snapshot}, {"POST", "/api/wifi/rejoindre", Cible::Rejoindre},
    {"POST", "/api/wifi/mutate", Cible::Mutate},
};

} // namespace

Cible routerRequete(std::string_view methode, std::string_view chemin) {
  if (methode == "OPTIONS") return Cible::Options;
  for (const auto &r : ROUTES_API)
    if (r.methode == methode && r.chemin == chemin) return r.cible;
  if (methode == "GET" || methode == "HEAD") return Cible::Statique;
  return Cible::MethodeRefusee;
}

} // namespace korval::lanhost
