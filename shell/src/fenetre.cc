/*
 * Supplies the window's pieces: its content-security policy, the bridge script injected into the
 * page, the per-user data folder, and a responder that maps a request path to a bundled asset with
 * fixed security headers.
 */
#include "korval/shell/fenetre.hh"

#include "korval/actifs/table_actifs.hh"
#include "korval/plateforme/environnement.hh"

namespace fs = std::filesystem;

namespace korval::shell {

std::string politiqueSecuriteFenetre() {
  return "default-src 'self' 'unsafe-inline' 'unsafe-eval' data: blob:; "
         "img-src 'self' data: blob:; "
         "font-src 'self' data:; "
         "connect-src 'self' https://korval.africa https://boutique.korval.africa korval://app "
         "http://127.0.0.1:* http://localhost:*";
}

// Builds the script around CANAL_PONT. It installs the bridge only in the top frame and only once,
// as a frozen, non-writable, non-configurable property. Each invoquer call returns a promise that
// resolves to valeur or rejects with erreur.
std::string scriptPont() {
  // The handler is captured before any page script runs, so later changes to window.webkit
  // cannot redirect calls. Arguments travel as one JSON text; the answer is JSON too.
  return R"JS((function () {
  'use strict';
  if (window.top !== window || window.__KORVAL_NATIF__) return;
  var canal = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.)JS" +
         std::string(CANAL_PONT) + R"JS(;
  if (!canal) return;
  var envoyer = canal.postMessage.bind(canal);
  function invoquer(nom, args) {
    var message;
    try {
      message = JSON.stringify({ nom: String(nom), args: args === undefined ? {} : args });
    } catch (e) {
      return Promise.reject(new Error('Commande ' + nom + ' : arguments non sérialisables.'));
    }
    return Promise.resolve(envoyer(message)).then(function (texte) {
      var reponse = JSON.parse(texte);
      if (reponse.ok) return reponse.valeur;
      throw new Error(reponse.erreur);
    });
  }
  Object.defineProperty(window, '__KORVAL_NATIF__', {
    value: Object.freeze({ invoquer: invoquer }),
    writable: false,
    configurable: false,
    enumerable: false,
  });
})();
)JS";
}

// Windows uses LOCALAPPDATA; elsewhere XDG_DATA_HOME comes first, then HOME/.local/share. With no
// usable variable the system temporary folder is the base.
fs::path dossierDonneesUtilisateur(const LireVariable &lire) {
  fs::path base;
#ifdef _WIN32
  if (auto local = lire("LOCALAPPDATA")) base = plateforme::cheminDepuisUtf8(*local);
#else
  if (auto donnees = lire("XDG_DATA_HOME"))
    base = plateforme::cheminDepuisUtf8(*donnees);
  else if (auto maison = lire("HOME"))
    base = plateforme::cheminDepuisUtf8(*maison) / ".local" / "share";
#endif
  if (base.empty()) {
    std::error_code ec;
    base = fs::temp_directory_path(ec);
  }
  return base / "KORVAL" / IDENTIFIANT_APPLICATION;
}

// Leading slashes are dropped. A path whose last segment has no dot is a page route and is served
// as index.html: "/patients/12" gives index.html, while "/css/app.css" gives css/app.css.
ReponseActif servirActif(std::string_view chemin) {
  while (!chemin.empty() && chemin.front() == '/') chemin.remove_prefix(1);
  std::string nom(chemin);
  const auto dernier = nom.rfind('/');
  const std::string segment = dernier == std::string::npos ? nom : nom.substr(dernier + 1);
  if (nom.empty() || segment.find('.') == std::string::npos) nom = "index.html";

  ReponseActif reponse;
  // The same headers go on both found and not-found answers.
  reponse.entetes = {{"Content-Security-Policy", politiqueSecuriteFenetre()},
                     {"X-Content-Type-Options", "nosniff"},
                     {"Cache-Control", "no-cache"}};
  // Any ".." in the name skips the lookup entirely and answers 404.
  auto actif = nom.find("..") == std::string::npos ? actifs::lireActif(nom) : std::nullopt;
  if (!actif) {
    reponse.statut = 404;
    reponse.type_mime = "text/plain; charset=utf-8";
    reponse.corps = nom == "index.html" ? "index.html introuvable" : "Not Found";
    return reponse;
  }
  reponse.type_mime = std::move(actif->type_mime);
  reponse.corps = std::move(actif->contenu);
  return reponse;
}

} // namespace korval::shell
