// The automatic backups' native commands. Each works only inside the application's own backup
// folder of one place: the Documents place ("" as `lieu`) or the root of a removable drive that
// the drive listing gives at the moment of the call. File names are checked against the one
// pattern automatic backups are written under, so no other file can be read, written or
// deleted, and no name can leave the folder.
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "korval/shell/commandes_fichiers.hh"
#include "korval/shell/table_commandes.hh"

namespace korval::shell {

// Folder of the automatic backups inside a place.
inline constexpr const char *DOSSIER_SAUVEGARDES_AUTO = "KORVAL Santelia Pro - Sauvegardes automatiques";

// "snt-auto-{13 digits}-{8 lower-case hex}.korval.json".
bool nomSauvegardeAutoValide(const std::string &nom);

struct SupportAmovible {
  std::string chemin; // the drive's root folder
  std::string nom;    // its label as the system mounted it
};

// The removable drives mounted now. Linux: each folder under /media/$USER and
// /run/media/$USER (where udisks mounts USB sticks); KORVAL_RACINES_AMOVIBLES, a list of
// folders separated by ":", replaces those two (tests, unusual mount layouts). Windows lists
// drive letters of type DRIVE_REMOVABLE (supports_amovibles_windows.cc).
using ListerSupports = std::function<std::vector<SupportAmovible>()>;
ListerSupports supportsDuSysteme(LireVariable lire);
std::vector<SupportAmovible> supportsSous(const std::vector<std::filesystem::path> &racines);

struct LieuxSauvegarde {
  std::function<std::filesystem::path()> documents; // base folder of the Documents place
  ListerSupports supports;
};

ResultatCommande listerSupportsAmovibles(const LieuxSauvegarde &lieux);
ResultatCommande ecrireSauvegardeAuto(const LieuxSauvegarde &lieux, const std::string &lieu, const std::string &nom,
                                      const std::string &contenuBase64);
ResultatCommande lireSauvegardeAuto(const LieuxSauvegarde &lieux, const std::string &lieu, const std::string &nom);
ResultatCommande listerSauvegardesAuto(const LieuxSauvegarde &lieux, const std::string &lieu);
ResultatCommande supprimerSauvegardeAuto(const LieuxSauvegarde &lieux, const std::string &lieu, const std::string &nom);

// lister_supports_amovibles, ecrire_sauvegarde_auto, lire_sauvegarde_auto,
// lister_sauvegardes_auto, supprimer_sauvegarde_auto.
void enregistrerCommandesSauvegardes(TableCommandes &table, LieuxSauvegarde lieux);
LieuxSauvegarde lieuxDuSysteme(LireVariable lire);

} // namespace korval::shell
