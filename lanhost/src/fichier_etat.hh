// The state file: sessions, applied operation ids and the revision, so that sessions and
// replay detection survive a restart of the shell. Read and written with the lock held.
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "korval/lanhost/etat_hote.hh"

namespace korval::lanhost {

std::string nettoyerNomFichier(std::string_view nom, std::string_view defaut);

// LOCALAPPDATA; elsewhere than Windows, when it is unset, $XDG_DATA_HOME or $HOME/.local/share.
// Empty variables count as unset. nullopt: no state file at all.
using LireVariable = std::function<const char *(const char *)>;
std::optional<std::filesystem::path> baseEtatDepuisEnvironnement(const LireVariable &lire);

std::filesystem::path cheminFichierEtat(const std::filesystem::path &base, std::string_view identifiantPaquet);
std::string contenuFichierEtat(const EtatHoteWifi &etat);

// Failures are ignored: the in-memory state stays authoritative.
void enregistrerEtatWifi(const EtatHoteWifi &etat, const std::optional<std::filesystem::path> &base);
void chargerEtatWifi(EtatHoteWifi &etat, const std::optional<std::filesystem::path> &base, std::int64_t maintenant);

} // namespace korval::lanhost
