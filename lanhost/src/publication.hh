// A snapshot publication in two steps: taken apart outside the state lock,
// then swapped in under it (see snapshot.cc).
#pragma once
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "api.hh"

namespace korval::lanhost {

struct PublicationPreparee {
  std::optional<std::string> app_nom, app_version, identifiant_paquet;
  std::optional<Json> structure, comptes, invitations, tombstones;
  std::optional<std::map<std::string, Json>> tables;
  std::shared_ptr<const std::string> structure_serialisee, tombstones_serialisees;
  std::map<std::string, std::shared_ptr<const std::string>> tables_serialisees; // the replaced ones, after applying
};

// Members of the wrong type are dropped here, as a publication ignores them.
PublicationPreparee preparerPublication(Json snapshot);
// Under the lock: the publication's effects in the written order, revision raised. The
// replaced values are left in `p`, to be freed once the lock is released.
void appliquerPublication(EtatHoteWifi &etat, PublicationPreparee &p);

} // namespace korval::lanhost
