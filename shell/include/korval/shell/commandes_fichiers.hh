// The two native commands that are not the LAN host's: saving a produced file into the
// user's documents, and opening an allowed outside link. Both take their platform edges
// (environment, default-handler launcher) as parameters so tests control them.
#pragma once
#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "korval/plateforme/lanceur.hh"
#include "korval/shell/table_commandes.hh"

namespace korval::shell {

// Reads an environment variable as UTF-8; nullopt when unset. Empty values count as unset,
// since an empty folder name would mean the working directory.
using LireVariable = std::function<std::optional<std::string>(const char *nom)>;
LireVariable variablesProcessus();

// Folder under which the application folder of saved files is created:
// {USERPROFILE}/Documents, else {LOCALAPPDATA}, else (Linux desktops) {HOME}/Documents,
// else {XDG_DATA_HOME}, else the system's temporary folder.
std::filesystem::path dossierBaseDocuments(const LireVariable &lire);

// enregistrer_fichier_local. On success the full path of the written file, which replaced
// any file of that name whole (crash-safe: korval/plateforme/fichiers.hh).
ResultatCommande enregistrerFichierLocal(const std::string &dossierApp, const std::string &nomFichier,
                                         const std::string &contenuBase64, bool ouvrirApres,
                                         const std::filesystem::path &base, plateforme::Lanceur &lanceur);

// The three https prefixes ouvrir_url_externe accepts, compared exactly (case included).
inline constexpr std::array<std::string_view, 3> PREFIXES_URL_AUTORISES = {"https://wa.me/", "https://korval.africa/",
                                                                           "https://boutique.korval.africa/"};

ResultatCommande ouvrirUrlExterne(const std::string &url, plateforme::Lanceur &lanceur);

// Registers enregistrer_fichier_local and ouvrir_url_externe with their argument
// declarations. The base folder is read from the environment at each call.
void enregistrerCommandesFichiers(TableCommandes &table, plateforme::Lanceur &lanceur, LireVariable lire);

} // namespace korval::shell
