// The snapshot route with its conditional and delta forms (see snapshot_route.cc).
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "api.hh"
#include "requete.hh"

namespace korval::lanhost {

// Strong ETag of a snapshot answer: "<start id>-<revision>-<digest of the caller's account>".
std::string etiquetteSnapshot(const std::string &demarrage, std::uint64_t revision, std::string_view compte);
// Whether an If-None-Match value names the ETag (a list, "*", weak forms compared weakly).
bool etiquetteCorrespond(std::string_view siAucun, std::string_view etiquette);
// The revision of a query's `depuis=<start id>.<revision>`; nullopt when absent, malformed or
// from another start of the host.
std::optional<std::uint64_t> lireDepuis(std::string_view requete, std::string_view demarrage);

Reponse routeSnapshotConditionnel(ContexteApi &ctx, const Requete &requete);

} // namespace korval::lanhost
