// State file (see fichier_etat.hh). The whole file is written through a private temporary
// file and a rename, since it holds live bearer tokens and a torn write would drop every
// session; between two whole writes, each write is one journal line (see journal_etat.hh).
#include "fichier_etat.hh"

#include <algorithm>

#include "api.hh"
#include "garde.hh"
#include "index_sessions.hh"
#include "korval/plateforme/environnement.hh"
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
  const auto valeur = [&](const char *nom) -> std::optional<std::filesystem::path> {
    auto v = lire(nom);
    if (!v || v->empty()) return std::nullopt;
    return plateforme::cheminDepuisUtf8(*v);
  };
  if (auto v = valeur("LOCALAPPDATA")) return *v;
#ifndef _WIN32
  if (auto v = valeur("XDG_DATA_HOME")) return *v;
  if (auto v = valeur("HOME")) return *v / ".local" / "share";
#endif
  return std::nullopt;
}

std::filesystem::path cheminFichierEtat(const std::filesystem::path &base, std::string_view identifiantPaquet) {
  return base / "KORVAL" / nettoyerNomFichier(identifiantPaquet, "com.korval.app") / "wifi_state.json";
}

namespace {

// Changes at most this many lines apart, the journal is folded into a whole file.
constexpr std::size_t LIGNES_AVANT_COMPACTAGE = 2'000;

void marquerEcrit(EtatHoteWifi &etat, const std::filesystem::path &dossier, bool complete) {
  SuiviEcriture &s = etat.suivi_ecriture;
  s.sessions_modifiees.clear();
  s.operations_non_ecrites = 0;
  s.mutations_ecrites = etat.mutations.size();
  s.mutations_tirees = 0;
  s.dossier = dossier;
  if (complete) {
    s.complete_requise = false;
    s.ajouts_depuis_complete = 0;
  } else {
    ++s.ajouts_depuis_complete;
  }
}

Json operationsEnTableau(const FenetreOperations &f, std::size_t depuis) {
  Json t = Json::array();
  const auto &liste = f.liste();
  for (std::size_t i = depuis; i < liste.size(); ++i) t.push_back(Json::array({liste[i].first, liste[i].second}));
  return t;
}

// One journal line: what changed since the last write, in the order a load applies it.
std::string ligneJournal(const EtatHoteWifi &etat) {
  const SuiviEcriture &s = etat.suivi_ecriture;
  const std::size_t nouvellesOps = std::min(s.operations_non_ecrites, etat.applied_op_uuids.taille());
  Json mutations = Json::array();
  for (std::size_t i = std::min(s.mutations_ecrites, etat.mutations.size()); i < etat.mutations.size(); ++i)
    mutations.push_back(etat.mutations[i]);
  Json sessions = Json::array();
  for (const std::size_t i : s.sessions_modifiees)
    if (i < etat.sessions.size()) sessions.push_back(Json::array({i, etat.sessions[i]}));
  return serialiser(Json{
             {"applied", operationsEnTableau(etat.applied_op_uuids, etat.applied_op_uuids.taille() - nouvellesOps)},
             {"mutations", std::move(mutations)},
             {"mutations_seq", etat.sequence_mutations},
             {"revision", etat.revision},
             {"seq", s.sequence},
             {"sessions", std::move(sessions)},
             {"tires", s.mutations_tirees}}) +
         "\n";
}

void appliquerLigne(EtatHoteWifi &etat, const Json &ligne, std::int64_t maintenant) {
  if (const auto t = membreEntierNonNegatif(ligne, "tires"); t && etat.mutations.is_array()) {
    auto &m = etat.mutations.get_ref<Json::array_t &>();
    m.erase(m.begin(), m.begin() + static_cast<std::ptrdiff_t>(std::min<std::uint64_t>(*t, m.size())));
  }
  if (const auto it = ligne.find("mutations"); it != ligne.end() && it->is_array())
    for (const auto &m : *it) etat.mutations.push_back(m);
  if (const auto it = ligne.find("applied"); it != ligne.end() && it->is_array())
    for (const auto &o : *it)
      if (o.is_array() && o.size() == 2 && o[0].is_string()) {
        const auto ms = entierNonNegatif(o[1]);
        etat.applied_op_uuids.ajouter(o[0].get<std::string>(), ms ? static_cast<std::int64_t>(*ms) : maintenant,
                                      maintenant);
      }
  if (const auto it = ligne.find("sessions"); it != ligne.end() && it->is_array())
    for (const auto &e : *it) {
      if (!e.is_array() || e.size() != 2) continue;
      const auto i = entierNonNegatif(e[0]);
      if (!i) continue;
      if (*i < etat.sessions.size())
        etat.sessions[static_cast<std::size_t>(*i)] = e[1];
      else
        etat.sessions.push_back(e[1]);
    }
  if (const auto it = ligne.find("revision"); it != ligne.end())
    if (const auto r = entierNonNegatif(*it)) etat.revision = std::max(etat.revision, *r);
  // Numbers handed out stay handed out, even once their changes are confirmed and gone.
  if (const auto n = membreEntierNonNegatif(ligne, "mutations_seq"))
    etat.sequence_mutations = std::max(etat.sequence_mutations, *n);
}

} // namespace

std::string contenuFichierEtat(const EtatHoteWifi &etat) {
  Json temps = Json::array();
  for (const auto &[op, ms] : etat.applied_op_uuids.liste()) temps.push_back(ms);
  return serialiser(Json{{"applied_op_ms", std::move(temps)},
                         {"applied_op_uuids", etat.applied_op_uuids.identifiants()},
                         {"appareils_bloques", etat.garde.bloques},
                         {"instance", etat.instance},
                         {"journal", etat.suivi_ecriture.sequence},
                         {"mutations", etat.mutations},
                         {"mutations_seq", etat.sequence_mutations},
                         {"revision", etat.revision},
                         {"secret", etat.secret_hote},
                         {"sessions", etat.sessions}});
}

std::optional<EntreeEtat> preparerEcriture(EtatHoteWifi &etat, const std::optional<std::filesystem::path> &base,
                                           bool completeExigee) {
  if (!base) {
    // Nowhere to write: nothing is owed to a disk that does not exist.
    marquerEcrit(etat, {}, false);
    etat.suivi_ecriture.complete_requise = true;
    return std::nullopt;
  }
  const auto dossier = cheminFichierEtat(*base, etat.identifiant_paquet).parent_path();
  SuiviEcriture &s = etat.suivi_ecriture;
  const bool complete = completeExigee || s.complete_requise || s.dossier != dossier ||
                        s.ajouts_depuis_complete >= LIGNES_AVANT_COMPACTAGE;
  ++s.sequence;
  EntreeEtat e{dossier, complete, complete ? contenuFichierEtat(etat) : ligneJournal(etat)};
  marquerEcrit(etat, dossier, complete);
  return e;
}

void enregistrerEtatWifi(EtatHoteWifi &etat, const std::optional<std::filesystem::path> &base) {
  if (auto e = preparerEcriture(etat, base, true)) {
    std::error_code ec;
    std::filesystem::create_directories(e->dossier, ec);
    if (plateforme::ecrireFichierAtomique(e->dossier / NOM_FICHIER_ETAT, e->texte, plateforme::Acces::Prive).ok)
      viderFichier(e->dossier / NOM_JOURNAL_ETAT);
  }
}

namespace {

// The host's own members of the whole file; an older file has none, and gets them made.
void chargerIdentite(EtatHoteWifi &etat, const Json &fichier) {
  const std::string secret = lireTexte(fichier, "secret"), instance = lireTexte(fichier, "instance");
  if (!secret.empty()) etat.secret_hote = secret;
  if (!instance.empty()) etat.instance = instance;
  assurerIdentiteHote(etat);
  etat.sequence_mutations =
      std::max(etat.sequence_mutations, membreEntierNonNegatif(fichier, "mutations_seq").value_or(0));
  if (const auto it = fichier.find("appareils_bloques"); it != fichier.end() && it->is_array())
    for (const auto &b : *it)
      if (b.is_string()) bloquerAppareil(etat, b.get<std::string>());
}

} // namespace

void chargerEtatWifi(EtatHoteWifi &etat, const std::optional<std::filesystem::path> &base, std::int64_t maintenant) {
  assurerIdentiteHote(etat);
  if (!base) return;
  // Whatever is found, the next write states the whole state again.
  etat.suivi_ecriture.complete_requise = true;
  const auto chemin = cheminFichierEtat(*base, etat.identifiant_paquet);
  const auto texte = lireFichier(chemin);
  if (!texte) return;
  const Json fichier = Json::parse(*texte, nullptr, false);
  if (fichier.is_discarded() || !fichier.is_object()) return;
  chargerIdentite(etat, fichier);
  const std::uint64_t t = maintenant < 0 ? 0 : static_cast<std::uint64_t>(maintenant);

  // The file's lists as written (finished sessions included, since journal lines name
  // sessions by position), then the journal lines made after it, then the pruning.
  EtatHoteWifi lu;
  lu.sessions = Json::array();
  lu.revision = 0;
  const auto sessions = fichier.find("sessions");
  const bool avecSessions = sessions != fichier.end() && sessions->is_array();
  if (avecSessions) lu.sessions = *sessions;
  const auto ops = fichier.find("applied_op_uuids");
  const bool avecOps = ops != fichier.end() && ops->is_array();
  if (avecOps) {
    const auto temps = fichier.find("applied_op_ms");
    const bool avecTemps = temps != fichier.end() && temps->is_array() && temps->size() == ops->size();
    for (std::size_t i = 0; i < ops->size(); ++i) {
      if (!(*ops)[i].is_string()) continue;
      // Ids of a file without times (an older host) count from now.
      const auto ms = avecTemps ? entierNonNegatif((*temps)[i]) : std::nullopt;
      lu.applied_op_uuids.ajouter((*ops)[i].get<std::string>(), ms ? static_cast<std::int64_t>(*ms) : maintenant,
                                  maintenant);
    }
  }
  const auto mutations = fichier.find("mutations");
  const bool avecMutations = mutations != fichier.end() && mutations->is_array();
  if (avecMutations) lu.mutations = *mutations;
  if (const auto it = fichier.find("revision"); it != fichier.end())
    if (const auto r = entierNonNegatif(*it)) lu.revision = *r;
  const std::uint64_t couvert = membreEntierNonNegatif(fichier, "journal").value_or(0);
  std::uint64_t sequence = couvert;
  bool avecLignes = false;
  if (const auto journal = lireFichier(chemin.parent_path() / NOM_JOURNAL_ETAT)) {
    std::size_t debut = 0;
    while (debut < journal->size()) {
      const auto fin = journal->find('\n', debut);
      // A line without its end was cut by a crash before it was flushed: never answered.
      if (fin == std::string::npos) break;
      const Json ligne = Json::parse(std::string_view(*journal).substr(debut, fin - debut), nullptr, false);
      debut = fin + 1;
      if (ligne.is_discarded() || !ligne.is_object()) break;
      const std::uint64_t seq = membreEntierNonNegatif(ligne, "seq").value_or(0);
      if (seq <= couvert) continue;
      appliquerLigne(lu, ligne, maintenant);
      sequence = std::max(sequence, seq);
      avecLignes = true;
    }
  }

  if (avecSessions || avecLignes) {
    Json gardees = Json::array();
    for (const auto &s : lu.sessions) {
      const auto expire = membreEntierNonNegatif(s, "expire_le_ms");
      if (!estVrai(s, "revoquee") && expire && *expire > t) gardees.push_back(s);
    }
    etat.sessions = std::move(gardees);
    reindexerSessions(etat);
  }
  if (avecOps || avecLignes) {
    lu.applied_op_uuids.elaguer(maintenant);
    etat.applied_op_uuids = std::move(lu.applied_op_uuids);
  }
  if (avecMutations || avecLignes) {
    // Changes answered 200 before the restart are waiting again, in their order, and shown
    // over the data at once, as a publication would lay them.
    etat.mutations = std::move(lu.mutations);
    numeroterChangements(etat, lu.sequence_mutations);
    for (const auto &table : rejouerChangements(etat.tables, etat.mutations)) etat.cache.tables.erase(table);
    etat.cache.parties.clear();
  }
  etat.revision = std::max(etat.revision, lu.revision);
  etat.sequence_mutations = std::max(etat.sequence_mutations, lu.sequence_mutations);
  SuiviEcriture &s = etat.suivi_ecriture;
  const std::uint64_t dejaFaites = s.sequence;
  s = SuiviEcriture{};
  s.sequence = std::max(dejaFaites, sequence);
  s.mutations_ecrites = etat.mutations.size(); // the next whole write rewrites them anyway
}

} // namespace korval::lanhost
