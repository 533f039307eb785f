// Glue between the command table and the LAN host: the LAN commands over one WifiRuntime,
// which serves the embedded asset table. The table checks the arguments; the host's own
// results are only re-wrapped.
#include "korval/shell/commandes_lan.hh"

#include <cstdlib>
#include <string_view>

#include "korval/actifs/table_actifs.hh"
#include "korval/lanhost/commandes.hh"
#include "korval/lanhost/wifi_runtime.hh"

namespace korval::shell {

namespace {
ResultatCommande convertir(lanhost::ResultatCommande r) {
  return r.ok ? ResultatCommande{true, std::move(r.valeur), {}} : ResultatCommande::echec(std::move(r.erreur));
}
} // namespace

namespace {
// Developer switch, off unless set (the same as korval-hote-dev's): KORVAL_HOTE_LOOPBACK=1
// makes the host listen on 127.0.0.1 only and skip the address probe, so end-to-end
// scenarios of the whole program never send anything beyond loopback.
lanhost::OptionsRuntime optionsRuntime() {
  lanhost::OptionsRuntime options;
  const char *boucle = std::getenv("KORVAL_HOTE_LOOPBACK");
  if (boucle && std::string_view(boucle) == "1") {
    options.adresse_ecoute = "127.0.0.1";
    options.cibles_sondage = {};
  }
  return options;
}
} // namespace

struct ModuleLan::Etat {
  lanhost::WifiRuntime runtime{optionsRuntime()};
};

ModuleLan::ModuleLan() : m_etat(std::make_unique<Etat>()) {
  m_etat->runtime.definirSourceActifs([](std::string_view chemin) -> std::optional<lanhost::FichierActif> {
    auto actif = actifs::lireActif(chemin);
    if (!actif) return std::nullopt;
    return lanhost::FichierActif{std::move(actif->contenu), std::move(actif->type_mime),
                                 std::string(actifs::lireActifGzip(chemin).value_or(""))};
  });
}

ModuleLan::~ModuleLan() = default;

void ModuleLan::enregistrerCommandes(TableCommandes &table) {
  lanhost::WifiRuntime &rt = m_etat->runtime;
  table.ajouter("demarrer_serveur_wifi", {{"port", TypeArgument::Port}, {"snapshotJson", TypeArgument::Texte}},
                [&rt](const ArgumentsAppel &a) {
                  return convertir(lanhost::demarrer_serveur_wifi(rt, a.port("port"), a.texte("snapshotJson")));
                });
  table.ajouter("arreter_serveur_wifi", {},
                [&rt](const ArgumentsAppel &) { return convertir(lanhost::arreter_serveur_wifi(rt)); });
  table.ajouter("etat_serveur_wifi", {},
                [&rt](const ArgumentsAppel &) { return convertir(lanhost::etat_serveur_wifi(rt)); });
  table.ajouter("maj_snapshot_wifi", {{"snapshotJson", TypeArgument::Texte}}, [&rt](const ArgumentsAppel &a) {
    return convertir(lanhost::maj_snapshot_wifi(rt, a.texte("snapshotJson")));
  });
  table.ajouter("tirer_mutations_wifi", {},
                [&rt](const ArgumentsAppel &) { return convertir(lanhost::tirer_mutations_wifi(rt)); });
  table.ajouter("confirmer_mutations_wifi", {{"curseur", TypeArgument::Texte}}, [&rt](const ArgumentsAppel &a) {
    return convertir(lanhost::confirmer_mutations_wifi(rt, a.texte("curseur")));
  });
  table.ajouter("bloquer_appareil_wifi", {{"cle", TypeArgument::Texte}}, [&rt](const ArgumentsAppel &a) {
    return convertir(lanhost::bloquer_appareil_wifi(rt, a.texte("cle")));
  });
  table.ajouter("debloquer_appareil_wifi", {{"cle", TypeArgument::Texte}}, [&rt](const ArgumentsAppel &a) {
    return convertir(lanhost::debloquer_appareil_wifi(rt, a.texte("cle")));
  });
  table.ajouter("revoquer_session_wifi", {{"token", TypeArgument::Texte}}, [&rt](const ArgumentsAppel &a) {
    return convertir(lanhost::revoquer_session_wifi(rt, a.texte("token")));
  });
}

} // namespace korval::shell
