// libFuzzer entry: the JSON bodies the phones send (salt, join, login, mutate), answered by
// the host's own request handler over a small fixed state, and the state-file reader.
// The first byte picks the door ('s', 'r', 'l', 'm', 'e'; any other byte modulo 5).
// Invariants: no crash; every answer is a JSON object with a known code; no PIN or password
// hash ever leaves in a sign-in answer; a state file read then written whole reads back the same.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <unistd.h>

#include "api.hh"
#include "fichier_etat.hh"
#include "serveur.hh"

namespace {

using namespace korval::lanhost;

constexpr std::int64_t MAINTENANT = 1'780'000'000'000;
const std::string PIN_AWA(64, 'a');
const std::string MDP_AWA(64, 'b');

const char *const ETAT_INITIAL = R"({
  "structure": {"nomOrganisme": "Centre de santé Bon Berger"},
  "comptes": [
    {"id": "c1", "identifiant": "awa", "nom_complet": "Awa Diallo", "role": "gestionnaire", "actif": true,
     "premier_acces": false, "sel_hex": "0011223344556677",
     "pin_hash_hex": "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
     "mot_de_passe_hash_hex": "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb"},
    {"id": "c2", "identifiant": "ɗan", "nom_complet": "Ɗan Kaura", "role": "operateur", "actif": true,
     "premier_acces": true, "sel_hex": "8899aabbccddeeff", "pin_hash_hex": "cccc", "mot_de_passe_hash_hex": ""},
    {"id": "c3", "identifiant": "lecteur", "role": "lecteur", "actif": false, "pin_hash_hex": "dddd"}
  ],
  "invitations": [
    {"code": "K7P2QX", "statut": "en_attente", "collaborateur_id": "c2", "expire_le_ms": 1780000900000},
    {"code": "EXPIRE", "statut": "en_attente", "identifiant": "awa", "expire_le_ms": 1}
  ],
  "tables": {"patients": [{"id": "p1", "nom": "Mbala", "version_enregistrement": 3, "cree_le": "2026-01-02"}]},
  "tombstones": [{"table": "patients", "id": "p0", "deleted_at": "2026-01-01T00:00:00.000Z"}]
})";

// A secret of the fixed state must never appear in a sign-in answer, under any key.
bool contientSecret(const Json &j) {
  if (j.is_string()) {
    const auto &t = j.get_ref<const std::string &>();
    return t == PIN_AWA || t == MDP_AWA;
  }
  if (j.is_object())
    for (const auto &[cle, valeur] : j.items())
      if (cle == "pin_hash_hex" || cle == "mot_de_passe_hash_hex" || contientSecret(valeur)) return true;
  if (j.is_array())
    for (const auto &v : j)
      if (contientSecret(v)) return true;
  return false;
}

// A fixed clock, no address probe, no asset folder, no state file: nothing outside the process.
OptionsRuntime options() {
  OptionsRuntime o;
  o.horloge = [] { return MAINTENANT; };
  o.cibles_sondage.clear();
  o.dossier_developpement.clear();
  o.adresse_ecoute = "127.0.0.1";
  o.base_etat = [] { return std::optional<std::filesystem::path>{}; };
  return o;
}

void ecrire(const std::filesystem::path &chemin, std::string_view texte) {
  std::error_code ec;
  std::filesystem::create_directories(chemin.parent_path(), ec);
  if (FILE *f = std::fopen(chemin.c_str(), "wb")) {
    std::fwrite(texte.data(), 1, texte.size(), f);
    std::fclose(f);
  }
}

struct Banc {
  WifiRuntime rt;
  ContexteStatique statique;
  EtatHoteWifi modele;
  std::string jeton;
  std::filesystem::path dossier;

  Banc() : rt(options()) {
    rt.avecEtat([](EtatHoteWifi &etat) { appliquerSnapshot(etat, Json::parse(ETAT_INITIAL)); });
    Requete login;
    login.methode = "POST";
    login.chemin = "/api/wifi/login";
    login.corps = R"({"identifiant":"AWA","pin_hash_hex":")" + PIN_AWA + R"(","mot_de_passe_hash_hex":")" + MDP_AWA +
                  R"(","device_label":"Téléphone d'essai"})";
    const Reponse r = repondre(rt, statique, login);
    const Json corps = Json::parse(r.corps, nullptr, false);
    if (r.code != 200 || !corps.is_object() || !corps.contains("token")) std::abort();
    jeton = corps["token"].get<std::string>();
    modele = rt.avecEtat([](const EtatHoteWifi &etat) { return etat; });
    char gabarit[] = "/tmp/korval-fuzz-XXXXXX";
    if (!mkdtemp(gabarit)) std::abort();
    dossier = gabarit;
  }
  ~Banc() {
    std::error_code ec;
    std::filesystem::remove_all(dossier, ec);
  }
};

Banc &banc() {
  static Banc b;
  return b;
}

void verifierReponse(const Reponse &r, bool connexion) {
  if (r.code < 200 || r.code > 599) std::abort();
  const Json corps = Json::parse(r.corps, nullptr, false);
  if (corps.is_discarded() || !corps.is_object() || !corps.contains("ok")) std::abort();
  if (connexion && contientSecret(corps)) std::abort();
}

// The bytes after the first NUL, if any, go to the journal that may sit beside the state
// file; a host that keeps none ignores it.
void lireFichierEtat(Banc &b, std::string_view texte) {
  const auto chemin = cheminFichierEtat(b.dossier, b.modele.identifiant_paquet);
  const auto journal = chemin.parent_path() / "wifi_state.journal";
  std::error_code ec;
  const auto nul = texte.find('\0');
  ecrire(chemin, texte.substr(0, nul));
  if (nul != std::string_view::npos)
    ecrire(journal, texte.substr(nul + 1));
  else
    std::filesystem::remove(journal, ec);
  EtatHoteWifi lu = b.modele;
  chargerEtatWifi(lu, b.dossier, MAINTENANT);
  const std::string ecrit = contenuFichierEtat(lu);
  ecrire(chemin, ecrit);
  std::filesystem::remove(journal, ec);
  EtatHoteWifi relu = b.modele;
  chargerEtatWifi(relu, b.dossier, MAINTENANT);
  if (contenuFichierEtat(relu) != ecrit) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *donnees, std::size_t taille) {
  if (taille == 0) return 0;
  Banc &b = banc();
  const std::string_view reste(reinterpret_cast<const char *>(donnees) + 1, taille - 1);
  char porte = static_cast<char>(donnees[0]);
  if (std::string_view("srlme").find(porte) == std::string_view::npos) porte = "srlme"[donnees[0] % 5];

  if (porte == 'e') {
    lireFichierEtat(b, reste);
    return 0;
  }
  b.rt.avecEtat([&](EtatHoteWifi &etat) { etat = b.modele; });
  Requete requete;
  requete.methode = porte == 's' ? "GET" : "POST";
  switch (porte) {
  case 's':
    requete.chemin = "/api/wifi/salt";
    requete.requete = std::string(reste);
    break;
  case 'r': requete.chemin = "/api/wifi/rejoindre"; break;
  case 'l': requete.chemin = "/api/wifi/login"; break;
  default:
    requete.chemin = "/api/wifi/mutate";
    requete.jeton = b.jeton;
    break;
  }
  if (porte != 's') {
    requete.corps = std::string(reste);
    requete.longueur_contenu = reste.size();
  }
  verifierReponse(repondre(b.rt, b.statique, requete), porte != 'm');
  return 0;
}
