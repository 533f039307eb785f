// libFuzzer entry: a run of what devices and the principal do to one host with a real state
// file — sign-ins right and wrong (up to the 429 refusals), changes, snapshot reads (plain,
// conditional, delta), logouts, revocations, the principal's pulls, the clock moving,
// restarts over a journal left with a torn line — each step chosen by the input.
// Invariants, after every step: every API answer is a JSON object with "ok"; a fresh load of
// what is on disk gives the same pending changes and applied ids as memory; each change
// answered 200 has left with a pull or is pending, exactly once; after a forced write, a fresh load also
// gives the same live sessions. Files live under /dev/shm when it exists (the writer syncs).
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "api.hh"
#include "fichier_etat.hh"
#include "korval/lanhost/commandes.hh"
#include "publication.hh"
#include "serveur.hh"

using namespace korval::lanhost;

namespace {

constexpr std::int64_t DEBUT_MS = 1'780'000'000'000;
const std::string PIN_AWA(64, 'a');
const std::string MDP_AWA(64, 'b');

const char *const PUBLICATION = R"({
  "identifiant_paquet": "com.korval.fuzz",
  "structure": {"nomOrganisme": "Centre de santé Bon Berger"},
  "comptes": [
    {"id": "c1", "identifiant": "awa", "nom_complet": "Awa Diallo", "role": "gestionnaire", "actif": true,
     "premier_acces": false, "sel_hex": "0011223344556677",
     "pin_hash_hex": "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
     "mot_de_passe_hash_hex": "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb"},
    {"id": "c2", "identifiant": "moussa", "nom_complet": "Moussa Traoré", "role": "operateur", "actif": true,
     "premier_acces": false, "sel_hex": "8899aabbccddeeff", "pin_hash_hex": "cccc"},
    {"id": "c3", "identifiant": "lecteur", "role": "lecteur", "actif": true, "pin_hash_hex": "dddd"},
    {"id": "c4", "identifiant": "parti", "role": "operateur", "actif": false, "pin_hash_hex": "eeee"}
  ],
  "tables": {"patients": [{"id": "p1", "nom": "Mbala", "version_enregistrement": 3, "cree_le": "2026-01-02"}],
             "rendez_vous": []},
  "tombstones": [{"table": "patients", "id": "p0", "deleted_at": "2026-01-01T00:00:00.000Z"}]
})";

void publier(EtatHoteWifi &etat) {
  static const Json publication = Json::parse(PUBLICATION);
  auto p = preparerPublication(publication);
  appliquerPublication(etat, p);
}

// An API answer is a JSON object with "ok" (a 304 has no body; a gzip one is not read).
void verifierJson(const Reponse &r) {
  if (r.code < 200 || r.code > 599) std::abort();
  if (r.code == 304) return;
  for (const auto &[nom, valeur] : r.entetes)
    if (nom == "Content-Encoding") return;
  const Json corps = Json::parse(r.texte(), nullptr, false);
  if (corps.is_discarded() || !corps.is_object() || !corps.contains("ok")) std::abort();
}

std::string corpsConnexion(FuzzedDataProvider &f) {
  static const struct {
    const char *identifiant, *pin, *mdp;
  } comptes[] = {{"awa", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
                  "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb"},
                 {"AWA", "faux", "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb"},
                 {"moussa", "cccc", ""},
                 {"moussa", "faux", ""},
                 {"lecteur", "dddd", ""},
                 {"parti", "eeee", ""},
                 {"inconnu", "x", ""}};
  const std::size_t choix = f.ConsumeIntegralInRange<std::size_t>(0, std::size(comptes));
  if (choix == std::size(comptes)) return f.ConsumeRandomLengthString(300);
  const auto &c = comptes[choix];
  return serialiser(Json{{"identifiant", c.identifiant},
                         {"pin_hash_hex", c.pin},
                         {"mot_de_passe_hash_hex", c.mdp},
                         {"device_label", f.ConsumeRandomLengthString(12)}});
}

// A change over a few tables, records and ids, so that replays and conflicts come often.
std::string corpsChangement(FuzzedDataProvider &f) {
  const std::string op = "op-" + std::to_string(f.ConsumeIntegralInRange(0, 23));
  const std::string table = f.ConsumeBool() ? "patients" : "rendez_vous";
  const std::string id = "p" + std::to_string(f.ConsumeIntegralInRange(0, 3));
  Json corps{{"op_uuid", op}, {"table", table}};
  if (f.ConsumeIntegralInRange(0, 3) == 0) {
    corps["type"] = "delete";
    corps["id"] = id;
  } else {
    corps["type"] = "upsert";
    corps["record"] = Json{{"id", id}, {"nom", f.ConsumeRandomLengthString(16)}};
    if (f.ConsumeBool()) corps["base_version"] = f.ConsumeIntegralInRange(0, 6);
    if (f.ConsumeBool()) corps["force"] = true;
  }
  return serialiser(corps);
}

std::vector<std::string> operations(const Json &mutations) {
  std::vector<std::string> ops;
  for (const auto &m : mutations) ops.push_back(m.value("op_uuid", ""));
  return ops;
}

// What a load must give back: pending changes, applied ids still in their window, and the
// sessions a device could still use.
Json resume(const EtatHoteWifi &etat, std::int64_t maintenant) {
  FenetreOperations appliquees = etat.applied_op_uuids;
  appliquees.elaguer(maintenant);
  return Json{{"mutations", etat.mutations},
              {"applied", appliquees.identifiants()},
              {"sessions", sessionsActives(etat, maintenant)}};
}

struct Parcours {
  std::filesystem::path base;
  std::int64_t maintenant = DEBUT_MS;
  std::unique_ptr<WifiRuntime> rt;
  ContexteStatique statique;
  std::vector<std::string> jetons;
  std::map<std::string, int> acceptes; // op id -> times answered 200 as new
  std::map<std::string, int> partis;   // op id -> times it left the host with a pull

  explicit Parcours(std::filesystem::path b) : base(std::move(b)) { demarrer(); }

  // As the shell's start: the publication, then the state file read back over it.
  void demarrer() {
    OptionsRuntime o;
    o.horloge = [this] { return maintenant; };
    o.cibles_sondage.clear();
    o.dossier_developpement.clear();
    o.adresse_ecoute = "127.0.0.1";
    o.base_etat = [this] { return std::optional(base); };
    rt = std::make_unique<WifiRuntime>(std::move(o));
    rt->avecEtat([this](EtatHoteWifi &etat) {
      publier(etat);
      chargerEtatWifi(etat, base, maintenant);
    });
  }

  Reponse demander(const std::string &methode, const std::string &chemin, std::string corps = {},
                   std::string jeton = {}, std::string adresse = "127.0.0.1") {
    Requete r;
    r.methode = methode;
    r.chemin = chemin;
    r.longueur_contenu = corps.size();
    r.corps = std::move(corps);
    r.jeton = std::move(jeton);
    r.adresse = std::move(adresse);
    return demanderRequete(r);
  }
  Reponse demanderRequete(const Requete &r) {
    Reponse reponse = repondre(*rt, statique, r);
    verifierJson(reponse);
    return reponse;
  }

  std::string jeton(FuzzedDataProvider &f) {
    if (jetons.empty() || f.ConsumeBool()) return f.ConsumeBool() ? std::string(64, '0') : std::string();
    return jetons[f.ConsumeIntegralInRange<std::size_t>(0, jetons.size() - 1)];
  }

  void pas(FuzzedDataProvider &f) {
    switch (f.ConsumeIntegralInRange(0, 9)) {
    case 0: { // sign-in: right, wrong PIN, unknown, revoked account, any body
      const std::string adresse = "127.0.0." + std::to_string(f.ConsumeIntegralInRange(1, 3));
      const Reponse r = demander("POST", "/api/wifi/login", corpsConnexion(f), {}, adresse);
      if (r.code == 200) jetons.push_back(Json::parse(r.corps)["token"].get<std::string>());
      // Refused guesses say why, as every refusal does.
      if (r.code == 429 && Json::parse(r.corps).value("erreur", "").empty()) std::abort();
      break;
    }
    case 1: { // a change
      const auto corps = corpsChangement(f);
      const Reponse r = demander("POST", "/api/wifi/mutate", corps, jeton(f));
      const Json j = Json::parse(r.corps);
      if (r.code == 200 && !j.value("idempotent", false)) ++acceptes[Json::parse(corps)["op_uuid"].get<std::string>()];
      break;
    }
    case 2: { // the snapshot, as is, conditional, or as a delta from an earlier revision
      Requete r;
      r.methode = "GET";
      r.chemin = "/api/wifi/snapshot";
      r.jeton = jeton(f);
      std::string demarrage;
      std::uint64_t revision = 0;
      rt->avecEtat([&](const EtatHoteWifi &etat) {
        demarrage = etat.delta.demarrage;
        revision = etat.revision;
      });
      if (f.ConsumeBool())
        r.requete = "depuis=" + demarrage + "." + std::to_string(f.ConsumeIntegralInRange<std::uint64_t>(0, revision));
      if (f.ConsumeBool()) r.si_aucun = f.ConsumeRandomLengthString(80);
      r.accepte_gzip = f.ConsumeBool();
      const Reponse reponse = demanderRequete(r);
      // Asked again with the ETag it gave, nothing having changed: 304.
      if (reponse.code == 200)
        for (const auto &[nom, valeur] : reponse.entetes)
          if (nom == "ETag") {
            r.si_aucun = valeur;
            if (demanderRequete(r).code != 304) std::abort();
          }
      break;
    }
    case 3: demander("POST", "/api/wifi/logout", {}, jeton(f)); break;
    case 4: revoquer_session_wifi(*rt, jeton(f)); break;
    case 5: tirer(f); break;
    case 6: maintenant += f.ConsumeIntegralInRange<std::int64_t>(0, 2 * 86'400'000); break;
    case 7: { // a restart, the journal ending with a line the crash cut before its end
      const Json avant = memoireCourante();
      const auto journal = dossierEtat() / NOM_JOURNAL_ETAT;
      rt.reset();
      std::string coupee = f.ConsumeRandomLengthString(200);
      std::erase(coupee, '\n');
      if (!coupee.empty() && std::filesystem::exists(journal))
        std::ofstream(journal, std::ios::binary | std::ios::app) << coupee;
      demarrer();
      comparer(avant, false);
      break;
    }
    case 8: // the principal publishes again
      rt->avecEtat([](EtatHoteWifi &etat) { publier(etat); });
      break;
    default: { // everything owed written now: sessions must then come back as in memory
      std::uint64_t n = 0;
      {
        korval::plateforme::Garde garde(rt->verrou());
        n = rt->journaliser(base);
      }
      rt->attendreEcriture(n);
      comparer(memoireCourante(), true);
      break;
    }
    }
    // Nothing is answered before it is on disk: whatever happened, a load finds it.
    comparer(memoireCourante(), false);
    verifierChangements();
  }

  // A pull hands over every pending change in its order; those no longer pending after it
  // have left the host for the principal.
  // Changes leave only once the principal confirms the pull's cursor, sometimes never, sometimes
  // with a cursor damaged on the way.
  void tirer(FuzzedDataProvider &f) {
    const auto enAttente = [this] {
      return rt->avecEtat([](const EtatHoteWifi &etat) { return operations(etat.mutations); });
    };
    const auto avant = enAttente();
    const auto r = tirer_mutations_wifi(*rt);
    if (!r.ok) std::abort();
    const Json tirage = Json::parse(*r.valeur);
    if (operations(tirage["mutations"]) != avant) std::abort();
    if (f.ConsumeBool()) {
      std::string curseur = tirage.value("curseur", std::string());
      if (f.ConsumeBool() && !curseur.empty())
        curseur[f.ConsumeIntegralInRange<std::size_t>(0, curseur.size() - 1)] = f.ConsumeIntegral<char>();
      if (!confirmer_mutations_wifi(*rt, curseur).ok && curseur == tirage.value("curseur", std::string())) std::abort();
    }
    std::map<std::string, int> restants;
    for (const auto &op : enAttente()) ++restants[op];
    for (const auto &op : avant)
      if (restants[op]-- <= 0) ++partis[op];
  }

  std::filesystem::path dossierEtat() {
    return rt->avecEtat(
        [this](const EtatHoteWifi &etat) { return cheminFichierEtat(base, etat.identifiant_paquet).parent_path(); });
  }

  Json memoireCourante() {
    return rt->avecEtat([this](const EtatHoteWifi &etat) { return resume(etat, maintenant); });
  }

  // `attendu` against a fresh load of the files; sessions only when everything was written.
  void comparer(const Json &attendu, bool avecSessions) {
    rt->viderEcritures();
    EtatHoteWifi relu;
    publier(relu);
    chargerEtatWifi(relu, base, maintenant);
    const Json lu = resume(relu, maintenant);
    for (const char *membre : {"mutations", "applied"})
      if (lu[membre] != attendu[membre]) std::abort();
    if (avecSessions && lu["sessions"] != attendu["sessions"]) std::abort();
  }

  // Every change answered 200 as new is with the principal or pending, once.
  void verifierChangements() {
    std::map<std::string, int> vus = partis;
    rt->avecEtat([&](const EtatHoteWifi &etat) {
      for (const auto &m : etat.mutations) ++vus[m.value("op_uuid", "")];
    });
    if (vus != acceptes) std::abort();
  }
};

std::filesystem::path dossierDeBase() {
  static const std::filesystem::path racine = [] {
    std::string gabarit =
        (std::filesystem::exists("/dev/shm") ? "/dev/shm" : "/tmp") + std::string("/korval-fuzz-XXXXXX");
    if (!mkdtemp(gabarit.data())) std::abort();
    return std::filesystem::path(gabarit);
  }();
  return racine;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *donnees, std::size_t taille) {
  const auto base = dossierDeBase() / "etat";
  std::error_code ec;
  std::filesystem::remove_all(base, ec);
  FuzzedDataProvider f(donnees, taille);
  {
    Parcours p(base);
    for (int n = 0; n < 64 && f.remaining_bytes() > 0; ++n) p.pas(f);
  }
  std::filesystem::remove_all(base, ec);
  return 0;
}
