// What the desktop window is, independent of the web view that shows it: the application's
// identity, the window's settings and security policy, the per-user data folder, the
// bridge script given to the page and the answers of the asset scheme.
#pragma once
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "korval/shell/commandes_fichiers.hh"

namespace korval::shell {

inline constexpr const char *NOM_APPLICATION = "KORVAL Santelia Pro";
inline constexpr const char *IDENTIFIANT_APPLICATION = "com.korval.santelia";
inline constexpr const char *MESSAGE_ECHEC_DEMARRAGE = "Erreur au démarrage de l'application KORVAL";

inline constexpr int LARGEUR_INITIALE = 1200;
inline constexpr int HAUTEUR_INITIALE = 800;
inline constexpr int LARGEUR_MINIMALE = 360;
inline constexpr int HAUTEUR_MINIMALE = 560;

// The page is served under its own origin "korval://app"; the scheme is registered secure.
inline constexpr const char *SCHEMA_ACTIFS = "korval";
inline constexpr const char *ORIGINE_ACTIFS = "korval://app";
inline constexpr const char *URL_PAGE = "korval://app/index.html";
// Name of the page-to-native message channel (window.webkit.messageHandlers.<name>).
inline constexpr const char *CANAL_PONT = "korval";

// Content-security policy of the window, sent with every asset-scheme response.
std::string politiqueSecuriteFenetre();

// Injected at document start in the top frame: defines window.__KORVAL_NATIF__.invoquer
// (nom, args) → Promise over the message channel; rejections are Error(French text).
std::string scriptPont();

// Where the web view keeps the page's persistent data (IndexedDB, local storage):
// {LOCALAPPDATA} on Windows, else {XDG_DATA_HOME} or {HOME}/.local/share, else the temporary
// folder; then KORVAL/com.korval.santelia.
std::filesystem::path dossierDonneesUtilisateur(const LireVariable &lire);

struct ReponseActif {
  int statut = 200;
  std::string type_mime;
  std::string corps;
  std::vector<std::pair<std::string, std::string>> entetes;
};

// Answer of the asset scheme for a request path ("/index.html", "/assets/x.js"): the
// embedded file, the page itself for "/" and for extension-less application routes, 404
// otherwise. Every answer carries the security policy and no-sniff headers.
ReponseActif servirActif(std::string_view chemin);

} // namespace korval::shell
