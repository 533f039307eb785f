// State file (see fichier_etat.hh). Written whole through a private temporary file and a
// rename, since it holds live bearer tokens and a torn write would drop every session.
#include "fichier_etat.hh"

#include "korval/plateforme/fichiers.hh"
#include "systeme.hh"
#include "texte.hh"

namespace korval::lanhost {

std::string nettoyerNomFichier(std::string_view nom, std::string_view defaut) {
  std::string r;
  r.reserve(nom.size());
  for (const char c : nom) {
    const auto o = static_cast<unsigned char>(c);
    const bool garde = (o >= 'a' && o <= 'z') || (o >= 'A' && o <= 'Z') || (o >= '0' && o <= '9') || o == ' ' ||
                       o == '_' || o == '-' || o == '.';
    if (garde)
      r += c;
    else if (o < 0x80 || o >= 0xC0)
      r += '_'; // one "_" per character, not per UTF-8 byte
  }
  std::string_view v = rogner(r);
  while (!v.empty() && v.front() == '.') v.remove_prefix(1);
  while (!v.empty() && v.back() == '.') v.remove_suffix(1);
  if (v.empty() || v.find("..") != std::string_view::npos) return std::string(defaut);
  return std::string(v);
}

std::optional<std::filesystem::path> baseEtatDepuisEnvironnement(const LireVariable &lire) {
  const auto valeur = [&](const char *nom) -> std::optional<std::string> {
    const char *v = lire(nom);
    if (!v || !*v) return std::nullopt;
    return std::string(v);
  };
  if (auto v = valeur("LOCALAPPDATA")) return std::filesystem::path(*v);
#ifndef _WIN32
  if (auto v = valeur("XDG_DATA_HOME")) return std::filesystem::path(*v);
  if (auto v = valeur("HOME")) return std::filesystem::path(*v) / ".local" / "share";
#endif
  return std::nullopt;
}

std::filesystem::path cheminFichierEtat(const std::filesystem::path &base, std::string_view identifiantPaquet) {
  return base / "KORVAL" / nettoyerNomFichier(identifiantPaquet, "com.korval.app") / "wifi_state.json";
}

std::string contenuFichierEtat(const EtatHoteWifi &etat) {
  return serialiser(
      Json{{"applied_op_uuids", etat.applied_op_uuids}, {"revision", etat.revision}, {"sessions", etat.sessions}});
}

void enregistrerEtatWifi(const EtatHoteWifi &etat, const std::optional<std::filesystem::path> &base) {
  if (!base) return;
  const auto chemin = cheminFichierEtat(*base, etat.identifiant_paquet);
  std::error_code ec;
  std::filesystem::create_directories(chemin.parent_path(), ec);
  plateforme::ecrireFichierAtomique(chemin, contenuFichierEtat(etat), plateforme::Acces::Prive);
}

void chargerEtatWifi(EtatHoteWifi &etat, const std::optional<std::filesystem::path> &base, std::int64_t maintenant) {
  if (!base) return;
  const auto texte = lireFichier(cheminFichierEtat(*base, etat.identifiant_paquet));
  if (!texte) return;
  const Json fichier = Json::parse(*texte, nullptr, false);
  if (fichier.is_discarded() || !fichier.is_object()) return;
  const std::uint64_t t = maintenant < 0 ? 0 : static_cast<std::uint64_t>(maintenant);

  if (const auto it = fichier.find("sessions"); it != fichier.end() && it->is_array()) {
    Json gardees = Json::array();
    for (const auto &s : *it) {
      const auto expire = membreEntierNonNegatif(s, "expire_le_ms");
      if (!estVrai(s, "revoquee") && expire && *expire > t) gardees.push_back(s);
    }
    etat.sessions = std::move(gardees);
  }
  if (const auto it = fichier.find("applied_op_uuids"); it != fichier.end() && it->is_array()) {
    std::vector<std::string> ops;
    for (const auto &o : *it)
      if (o.is_string()) ops.push_back(o.get<std::string>());
    etat.applied_op_uuids = std::move(ops);
  }
  if (const auto it = fichier.find("revision"); it != fichier.end())
    if (const auto r = entierNonNegatif(*it)) etat.revision = std::max(etat.revision, *r);
}

} // namespace korval::lanhost
