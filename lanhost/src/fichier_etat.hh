// The state file: sessions, applied operation ids, the revision and the changes not yet
// pulled, so that sessions, replay detection and every change answered 200 survive a
// restart of the shell, or a crash. Prepared and read with the lock held; written by the
// state writer (journal_etat.hh) outside it.
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "journal_etat.hh"
#include "korval/lanhost/etat_hote.hh"

namespace korval::lanhost {

std::string nettoyerNomFichier(std::string_view nom, std::string_view defaut);

// LOCALAPPDATA; elsewhere than Windows, when it is unset, $XDG_DATA_HOME or $HOME/.local/share.
// Empty variables count as unset. nullopt: no state file at all. Values are UTF-8
// (korval/plateforme/environnement.hh), whatever the user's folder is named.
using LireVariable = std::function<std::optional<std::string>(const char *)>;
std::optional<std::filesystem::path> baseEtatDepuisEnvironnement(const LireVariable &lire);

std::filesystem::path cheminFichierEtat(const std::filesystem::path &base, std::string_view identifiantPaquet);
// The whole file: the written members (applied ids oldest first, revision, every session)
// and, beside them, the times of the applied ids, the pending changes and the number of
// the last journal line it covers. An older host reads the members it knows.
std::string contenuFichierEtat(const EtatHoteWifi &etat);

// With the lock held: what the next write puts on disk, a journal line or the whole file,
// and the state's record of what is now owed reset. nullopt when there is no state file.
std::optional<EntreeEtat> preparerEcriture(EtatHoteWifi &etat, const std::optional<std::filesystem::path> &base,
                                           bool completeExigee);

// Writes the whole file at once, without the writer thread. Failures are ignored: the
// in-memory state stays authoritative.
void enregistrerEtatWifi(EtatHoteWifi &etat, const std::optional<std::filesystem::path> &base);
// The whole file, then the journal lines made after it; sessions finished or expired are
// dropped, pending changes come back in their order. Anything unreadable changes nothing.
void chargerEtatWifi(EtatHoteWifi &etat, const std::optional<std::filesystem::path> &base, std::int64_t maintenant);

} // namespace korval::lanhost
