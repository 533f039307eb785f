#include "korval/shell/commandes_fichiers.hh"

#include <cstdlib>
#include <system_error>

#include "korval/plateforme/fichiers.hh"
#include "korval/shell/noms_fichiers.hh"

namespace fs = std::filesystem;

namespace korval::shell {

LireVariable variablesProcessus() {
  return [](const char *nom) -> std::optional<std::string> {
    const char *valeur = std::getenv(nom);
    if (!valeur || !*valeur) return std::nullopt;
    return std::string(valeur);
  };
}

fs::path dossierBaseDocuments(const LireVariable &lire) {
  if (auto profil = lire("USERPROFILE")) return fs::path(*profil) / "Documents";
  if (auto local = lire("LOCALAPPDATA")) return fs::path(*local);
  if (auto maison = lire("HOME")) return fs::path(*maison) / "Documents";
  if (auto donnees = lire("XDG_DATA_HOME")) return fs::path(*donnees);
  std::error_code ec;
  fs::path temporaire = fs::temp_directory_path(ec);
  return ec ? fs::path(".") : temporaire;
}

ResultatCommande enregistrerFichierLocal(const std::string &dossierApp, const std::string &nomFichier,
                                         const std::string &contenuBase64, bool ouvrirApres, const fs::path &base,
                                         plateforme::Lanceur &lanceur) {
  const std::string nomDossier = nettoyerNomFichier(dossierApp, "KORVAL");
  const std::string nom = nettoyerNomFichier(nomFichier, "document-korval.pdf");

  std::optional<std::string> octets = decoderBase64(contenuBase64);
  if (!octets) return ResultatCommande::echec("Caractère base64 invalide");

  std::error_code ec;
  fs::path dossier = fs::absolute(base, ec) / nomDossier;
  if (ec) dossier = base / nomDossier;
  fs::create_directories(dossier, ec);
  if (ec) return ResultatCommande::echec("Création dossier impossible : " + ec.message());

  const fs::path chemin = dossier / nom;
  const auto ecriture = plateforme::ecrireFichierAtomique(chemin, *octets, plateforme::Acces::Ordinaire);
  if (!ecriture.ok) return ResultatCommande::echec("Écriture fichier impossible : " + ecriture.erreur);

  // The file is saved whatever the handler does; a failure to open it is not the caller's.
  if (ouvrirApres) (void)lanceur.ouvrir(chemin.string());
  return ResultatCommande::texte(chemin.string());
}

ResultatCommande ouvrirUrlExterne(const std::string &url, plateforme::Lanceur &lanceur) {
  bool autorisee = false;
  for (std::string_view prefixe : PREFIXES_URL_AUTORISES) autorisee = autorisee || url.starts_with(prefixe);
  if (!autorisee)
    return ResultatCommande::echec(
        "Seule l'ouverture volontaire de WhatsApp ou des Pass officiels KORVAL est autorisée.");
  if (auto erreur = lanceur.ouvrir(url)) return ResultatCommande::echec("Ouverture externe impossible : " + *erreur);
  return ResultatCommande::rien();
}

void enregistrerCommandesFichiers(TableCommandes &table, plateforme::Lanceur &lanceur, LireVariable lire) {
  table.ajouter("enregistrer_fichier_local",
                {{"dossierApp", TypeArgument::Texte},
                 {"nomFichier", TypeArgument::Texte},
                 {"contenuBase64", TypeArgument::Texte},
                 {"ouvrirApres", TypeArgument::Booleen}},
                [&lanceur, lire](const ArgumentsAppel &a) {
                  return enregistrerFichierLocal(a.texte("dossierApp"), a.texte("nomFichier"), a.texte("contenuBase64"),
                                                 a.booleen("ouvrirApres"), dossierBaseDocuments(lire), lanceur);
                });
  table.ajouter("ouvrir_url_externe", {{"url", TypeArgument::Texte}},
                [&lanceur](const ArgumentsAppel &a) { return ouvrirUrlExterne(a.texte("url"), lanceur); });
}

} // namespace korval::shell
