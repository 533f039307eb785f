#include "korval/shell/commandes_fichiers.hh"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <system_error>

#ifdef _WIN32
#include <io.h>
#include <process.h>
#else
#include <unistd.h>
#endif

#include "korval/shell/noms_fichiers.hh"

namespace fs = std::filesystem;

namespace korval::shell {
namespace {

std::string texte_errno(int code) { return std::error_code(code, std::generic_category()).message(); }

long identifiant_processus() {
#ifdef _WIN32
  return static_cast<long>(_getpid());
#else
  return static_cast<long>(getpid());
#endif
}

// Unique among this process's concurrent saves and across processes, so two saves of the
// same name never share a temporary file. Short, so that a long final name still fits.
fs::path chemin_temporaire(const fs::path &dossier) {
  static std::atomic<unsigned long> compteur{0};
  return dossier /
         (".korval-" + std::to_string(identifiant_processus()) + "-" + std::to_string(compteur.fetch_add(1)) + ".tmp");
}

// Writes and flushes to stable storage; the OS's text on failure.
std::optional<std::string> ecrire_complet(const fs::path &chemin, const std::string &octets) {
#ifdef _WIN32
  std::FILE *f = _wfopen(chemin.c_str(), L"wb");
#else
  std::FILE *f = std::fopen(chemin.c_str(), "wb");
#endif
  if (!f) return texte_errno(errno);
  std::optional<std::string> erreur;
  if (!octets.empty() && std::fwrite(octets.data(), 1, octets.size(), f) != octets.size()) erreur = texte_errno(errno);
  if (!erreur && std::fflush(f) != 0) erreur = texte_errno(errno);
#ifdef _WIN32
  if (!erreur && _commit(_fileno(f)) != 0) erreur = texte_errno(errno);
#else
  if (!erreur && fsync(fileno(f)) != 0) erreur = texte_errno(errno);
#endif
  if (std::fclose(f) != 0 && !erreur) erreur = texte_errno(errno);
  return erreur;
}

} // namespace

LireVariable variables_processus() {
  return [](const char *nom) -> std::optional<std::string> {
    const char *valeur = std::getenv(nom);
    if (!valeur || !*valeur) return std::nullopt;
    return std::string(valeur);
  };
}

fs::path dossier_base_documents(const LireVariable &lire) {
  if (auto profil = lire("USERPROFILE")) return fs::path(*profil) / "Documents";
  if (auto local = lire("LOCALAPPDATA")) return fs::path(*local);
  if (auto maison = lire("HOME")) return fs::path(*maison) / "Documents";
  if (auto donnees = lire("XDG_DATA_HOME")) return fs::path(*donnees);
  std::error_code ec;
  fs::path temporaire = fs::temp_directory_path(ec);
  return ec ? fs::path(".") : temporaire;
}

ResultatCommande enregistrer_fichier_local(const std::string &dossier_app, const std::string &nom_fichier,
                                           const std::string &contenu_base64, bool ouvrir_apres, const fs::path &base,
                                           Lanceur &lanceur) {
  const std::string nom_dossier = nettoyer_nom_fichier(dossier_app, "KORVAL");
  const std::string nom = nettoyer_nom_fichier(nom_fichier, "document-korval.pdf");

  std::optional<std::string> octets = decoder_base64(contenu_base64);
  if (!octets) return ResultatCommande::echec("Caractère base64 invalide");

  std::error_code ec;
  fs::path dossier = fs::absolute(base, ec) / nom_dossier;
  if (ec) dossier = base / nom_dossier;
  fs::create_directories(dossier, ec);
  if (ec) return ResultatCommande::echec("Création dossier impossible : " + ec.message());

  const fs::path chemin = dossier / nom;
  const fs::path temporaire = chemin_temporaire(dossier);
  if (auto erreur = ecrire_complet(temporaire, *octets)) {
    fs::remove(temporaire, ec);
    return ResultatCommande::echec("Écriture fichier impossible : " + *erreur);
  }
  fs::rename(temporaire, chemin, ec);
  if (ec) {
    std::error_code ignore;
    fs::remove(temporaire, ignore);
    return ResultatCommande::echec("Écriture fichier impossible : " + ec.message());
  }

  // The file is saved whatever the handler does; a failure to open it is not the caller's.
  if (ouvrir_apres) (void)lanceur.ouvrir(chemin.string());
  return ResultatCommande::texte(chemin.string());
}

ResultatCommande ouvrir_url_externe(const std::string &url, Lanceur &lanceur) {
  bool autorisee = false;
  for (std::string_view prefixe : PREFIXES_URL_AUTORISES) autorisee = autorisee || url.starts_with(prefixe);
  if (!autorisee)
    return ResultatCommande::echec(
        "Seule l'ouverture volontaire de WhatsApp ou des Pass officiels KORVAL est autorisée.");
  if (auto erreur = lanceur.ouvrir(url)) return ResultatCommande::echec("Ouverture externe impossible : " + *erreur);
  return ResultatCommande::rien();
}

void enregistrer_commandes_fichiers(TableCommandes &table, Lanceur &lanceur, LireVariable lire) {
  table.ajouter("enregistrer_fichier_local",
                {{"dossierApp", TypeArgument::texte},
                 {"nomFichier", TypeArgument::texte},
                 {"contenuBase64", TypeArgument::texte},
                 {"ouvrirApres", TypeArgument::booleen}},
                [&lanceur, lire](const ArgumentsAppel &a) {
                  return enregistrer_fichier_local(a.texte("dossierApp"), a.texte("nomFichier"),
                                                   a.texte("contenuBase64"), a.booleen("ouvrirApres"),
                                                   dossier_base_documents(lire), lanceur);
                });
  table.ajouter("ouvrir_url_externe", {{"url", TypeArgument::texte}},
                [&lanceur](const ArgumentsAppel &a) { return ouvrir_url_externe(a.texte("url"), lanceur); });
}

} // namespace korval::shell
