#include "korval/shell/commandes_fichiers.hh"

#include <system_error>

#include "korval/plateforme/environnement.hh"
#include "korval/plateforme/fichiers.hh"
#include "korval/shell/noms_fichiers.hh"

namespace fs = std::filesystem;

namespace korval::shell {

LireVariable variablesProcessus() {
  return [](const char *nom) { return plateforme::variableEnvironnement(nom); };
}

fs::path dossierBaseDocuments(const LireVariable &lire) {
  using plateforme::cheminDepuisUtf8;
  if (auto profil = lire("USERPROFILE")) return cheminDepuisUtf8(*profil) / "Documents";
  if (auto local = lire("LOCALAPPDATA")) return cheminDepuisUtf8(*local);
  if (auto maison = lire("HOME")) return cheminDepuisUtf8(*maison) / "Documents";
  if (auto donnees = lire("XDG_DATA_HOME")) return cheminDepuisUtf8(*donnees);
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
  // UTF-8 for the page and for the launcher, whatever the user's folder is named.
  const std::string texte = plateforme::texteDuChemin(chemin);
  if (ouvrirApres) (void)lanceur.ouvrir(texte);
  return ResultatCommande::texte(texte);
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
