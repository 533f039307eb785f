/*
 * Serves the page's automatic-backup commands: a place (the Documents base when empty, otherwise
 * one removable drive from the live listing) resolves to a backup folder, where backup files are
 * written, read, listed or deleted. Every command that takes a file name checks it against the
 * fixed backup pattern first, then resolves the place, and only then touches the disk. File
 * contents cross the bridge as base64 text in both directions. enregistrerCommandesSauvegardes
 * binds these functions to named commands in a TableCommandes, and each command holds its own copy
 * of the LieuxSauvegarde.
 */
#include "korval/shell/commandes_sauvegardes.hh"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <regex>
#include <system_error>

#include "korval/plateforme/environnement.hh"
#include "korval/plateforme/fichiers.hh"
#include "korval/shell/noms_fichiers.hh"

namespace fs = std::filesystem;

namespace korval::shell {
namespace {

// Standard base64 with '=' padding, four output characters for each three input bytes. A final
// group of one byte gives two characters and "==", and a group of two bytes gives three characters
// and one "="; for example, 4 bytes give 8 characters.
std::string encoderBase64(const std::string &octets) {
  static constexpr char ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string sortie;
  // Exact output size: 5 bytes reserve (5 + 2) / 3 * 4 = 8 characters.
  sortie.reserve((octets.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < octets.size(); i += 3) {
    const std::size_t reste = octets.size() - i;
    // Casting through unsigned char first keeps bytes above 0x7F from sign-extending into the
    // upper bits.
    std::uint32_t n = static_cast<std::uint32_t>(static_cast<unsigned char>(octets[i])) << 16;
    if (reste > 1) n |= static_cast<std::uint32_t>(static_cast<unsigned char>(octets[i + 1])) << 8;
    if (reste > 2) n |= static_cast<unsigned char>(octets[i + 2]);
    sortie += ALPHABET[(n >> 18) & 63];
    sortie += ALPHABET[(n >> 12) & 63];
    sortie += reste > 1 ? ALPHABET[(n >> 6) & 63] : '=';
    sortie += reste > 2 ? ALPHABET[n & 63] : '=';
  }
  return sortie;
}

// The backup folder of a place, or the French reason it cannot be used. A drive counts only
// when the listing gives it now: a root the page remembers from an earlier run may be gone.
struct Dossier {
  fs::path chemin;
  std::string erreur;
};

// The place text must equal a drive's chemin exactly, as the listing spells it. supports() is
// called anew on each lookup, so a drive removed since the page's last listing yields the error.
Dossier dossierDuLieu(const LieuxSauvegarde &lieux, const std::string &lieu) {
  // An empty place means the Documents base folder, which always resolves.
  if (lieu.empty()) return {lieux.documents() / DOSSIER_SAUVEGARDES_AUTO, {}};
  for (const SupportAmovible &s : lieux.supports())
    if (s.chemin == lieu) return {plateforme::cheminDepuisUtf8(s.chemin) / DOSSIER_SAUVEGARDES_AUTO, {}};
  return {{}, "Support amovible absent : " + lieu};
}

} // namespace

bool nomSauvegardeAutoValide(const std::string &nom) {
  // regex_match must cover the whole name: a 13-digit number, 8 lowercase hex digits and the fixed
  // suffix. The name therefore holds no separator or "..", and joins under the backup folder as a
  // single entry.
  static const std::regex motif(R"(snt-auto-[0-9]{13}-[0-9a-f]{8}\.korval\.json)");
  return std::regex_match(nom, motif);
}

// Each immediate sub-folder of each root counts as one drive, named after its last path component.
// A root that cannot be opened, or that stops listing with an error, is passed over without
// failing the call; so is an entry whose type cannot be read.
std::vector<SupportAmovible> supportsSous(const std::vector<fs::path> &racines) {
  std::vector<SupportAmovible> resultat;
  for (const fs::path &racine : racines) {
    std::error_code ec;
    for (fs::directory_iterator it(racine, ec), fin; !ec && it != fin; it.increment(ec)) {
      std::error_code ec2;
      if (it->is_directory(ec2))
        resultat.push_back({plateforme::texteDuChemin(it->path()), plateforme::texteDuChemin(it->path().filename())});
    }
  }
  // Sorted by path, so the page sees a stable order whatever the roots or the directory order.
  std::sort(resultat.begin(), resultat.end(), [](const auto &a, const auto &b) { return a.chemin < b.chemin; });
  return resultat;
}

#ifndef _WIN32
// The returned function reads the variables when it is called, not now, so each listing follows
// the current environment.
ListerSupports supportsDuSysteme(LireVariable lire) {
  return [lire]() {
    std::vector<fs::path> racines;
    if (auto liste = lire("KORVAL_RACINES_AMOVIBLES")) {
      std::size_t debut = 0;
      // Splits the colon-separated list: "/mnt/a:/mnt/b" gives two roots. An empty piece becomes
      // an empty path, which simply lists nothing.
      for (std::size_t fin; (fin = liste->find(':', debut)) != std::string::npos; debut = fin + 1)
        racines.push_back(plateforme::cheminDepuisUtf8(liste->substr(debut, fin - debut)));
      // The text after the last colon is always added, so a list with no colon is a single root.
      racines.push_back(plateforme::cheminDepuisUtf8(liste->substr(debut)));
    } else if (auto utilisateur = lire("USER")) {
      // Without the override, the per-user mount folders under /media and /run/media are scanned.
      // With neither variable the root list stays empty and no drive is found.
      racines = {fs::path("/media") / plateforme::cheminDepuisUtf8(*utilisateur),
                 fs::path("/run/media") / plateforme::cheminDepuisUtf8(*utilisateur)};
    }
    return supportsSous(racines);
  };
}
#endif

// Both members are functions, so the Documents folder and the drive list are computed again at
// each use.
LieuxSauvegarde lieuxDuSysteme(LireVariable lire) {
  return {[lire]() { return dossierBaseDocuments(lire); }, supportsDuSysteme(lire)};
}

ResultatCommande listerSupportsAmovibles(const LieuxSauvegarde &lieux) {
  nlohmann::json liste = nlohmann::json::array();
  // Each entry keeps chemin, the exact text the page must send back as the place.
  for (const SupportAmovible &s : lieux.supports()) liste.push_back({{"chemin", s.chemin}, {"nom", s.nom}});
  return ResultatCommande::texte(liste.dump());
}

ResultatCommande ecrireSauvegardeAuto(const LieuxSauvegarde &lieux, const std::string &lieu, const std::string &nom,
                                      const std::string &contenuBase64) {
  // The order is name, then place, then decoding, all before any folder is created, so a refused
  // call leaves the disk untouched.
  if (!nomSauvegardeAutoValide(nom)) return ResultatCommande::echec("Nom de sauvegarde refusé : " + nom);
  const Dossier d = dossierDuLieu(lieux, lieu);
  if (!d.erreur.empty()) return ResultatCommande::echec(d.erreur);
  std::optional<std::string> octets = decoderBase64(contenuBase64);
  if (!octets) return ResultatCommande::echec("Caractère base64 invalide");
  std::error_code ec;
  fs::create_directories(d.chemin, ec);
  if (ec) return ResultatCommande::echec("Création dossier impossible : " + ec.message());
  const fs::path chemin = d.chemin / nom;
  const auto ecriture = plateforme::ecrireFichierAtomique(chemin, *octets, plateforme::Acces::Ordinaire);
  if (!ecriture.ok) return ResultatCommande::echec("Écriture fichier impossible : " + ecriture.erreur);
  // Answers the full path of the file written, as text.
  return ResultatCommande::texte(plateforme::texteDuChemin(chemin));
}

ResultatCommande lireSauvegardeAuto(const LieuxSauvegarde &lieux, const std::string &lieu, const std::string &nom) {
  if (!nomSauvegardeAutoValide(nom)) return ResultatCommande::echec("Nom de sauvegarde refusé : " + nom);
  const Dossier d = dossierDuLieu(lieux, lieu);
  if (!d.erreur.empty()) return ResultatCommande::echec(d.erreur);
  // Binary mode, so the bytes come back exactly as stored, whatever the platform's line endings.
  std::ifstream f(d.chemin / nom, std::ios::binary);
  if (!f) return ResultatCommande::echec("Lecture impossible : " + nom);
  std::string octets((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  // Only a stream failure counts here: reaching end of file sets eofbit and failbit, not badbit.
  if (f.bad()) return ResultatCommande::echec("Lecture impossible : " + nom);
  // Base64 lets arbitrary bytes travel in the JSON text answer.
  return ResultatCommande::texte(encoderBase64(octets));
}

ResultatCommande listerSauvegardesAuto(const LieuxSauvegarde &lieux, const std::string &lieu) {
  const Dossier d = dossierDuLieu(lieux, lieu);
  if (!d.erreur.empty()) return ResultatCommande::echec(d.erreur);
  nlohmann::json liste = nlohmann::json::array();
  std::error_code ec;
  // A backup folder that does not exist yet ends the loop at once with ec set, so the answer is an
  // empty list, not an error.
  for (fs::directory_iterator it(d.chemin, ec), fin; !ec && it != fin; it.increment(ec)) {
    const std::string nom = plateforme::texteDuChemin(it->path().filename());
    std::error_code ec2;
    // Only regular files with a valid backup name are listed; other entries, and files whose size
    // cannot be read, are skipped.
    if (!nomSauvegardeAutoValide(nom) || !it->is_regular_file(ec2)) continue;
    const auto taille = it->file_size(ec2);
    if (ec2) continue;
    liste.push_back({{"nom", nom}, {"taille", taille}});
  }
  // The numeric field has a fixed width of 13 digits, so text order matches the numeric order of
  // that field.
  std::sort(liste.begin(), liste.end(), [](const auto &a, const auto &b) { return a["nom"] < b["nom"]; });
  return ResultatCommande::texte(liste.dump());
}

ResultatCommande supprimerSauvegardeAuto(const LieuxSauvegarde &lieux, const std::string &lieu,
                                         const std::string &nom) {
  if (!nomSauvegardeAutoValide(nom)) return ResultatCommande::echec("Nom de sauvegarde refusé : " + nom);
  const Dossier d = dossierDuLieu(lieux, lieu);
  if (!d.erreur.empty()) return ResultatCommande::echec(d.erreur);
  std::error_code ec;
  // remove reports a missing file by returning false without setting an error, so deleting an
  // absent backup succeeds.
  fs::remove(d.chemin / nom, ec);
  if (ec) return ResultatCommande::echec("Suppression impossible : " + ec.message());
  return ResultatCommande::rien();
}

// Each handler captures lieux by value. The table checks argument types before a handler runs, so
// a.texte never meets a missing or non-text value.
void enregistrerCommandesSauvegardes(TableCommandes &table, LieuxSauvegarde lieux) {
  table.ajouter("lister_supports_amovibles", {},
                [lieux](const ArgumentsAppel &) { return listerSupportsAmovibles(lieux); });
  // The page's nomFichier argument is the backup name passed on as nom.
  table.ajouter(
      "ecrire_sauvegarde_auto",
      {{"lieu", TypeArgument::Texte}, {"nomFichier", TypeArgument::Texte}, {"contenuBase64", TypeArgument::Texte}},
      [lieux](const ArgumentsAppel &a) {
        return ecrireSauvegardeAuto(lieux, a.texte("lieu"), a.texte("nomFichier"), a.texte("contenuBase64"));
      });
  table.ajouter(
      "lire_sauvegarde_auto", {{"lieu", TypeArgument::Texte}, {"nomFichier", TypeArgument::Texte}},
      [lieux](const ArgumentsAppel &a) { return lireSauvegardeAuto(lieux, a.texte("lieu"), a.texte("nomFichier")); });
  table.ajouter("lister_sauvegardes_auto", {{"lieu", TypeArgument::Texte}},
                [lieux](const ArgumentsAppel &a) { return listerSauvegardesAuto(lieux, a.texte("lieu")); });
  table.ajouter("supprimer_sauvegarde_auto", {{"lieu", TypeArgument::Texte}, {"nomFichier", TypeArgument::Texte}},
                [lieux](const ArgumentsAppel &a) {
                  return supprimerSauvegardeAuto(lieux, a.texte("lieu"), a.texte("nomFichier"));
                });
}

} // namespace korval::shell
