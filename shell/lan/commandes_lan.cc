// Glue between the command table and the LAN host. The host is a separate library that may
// be absent from a build (KORVAL_AVEC_HOTE_LAN unset); the commands then exist all the same
// and answer a clear message, so the page's calls never hit an unknown command.
#include "korval/shell/commandes_lan.hh"

#if KORVAL_AVEC_HOTE_LAN
#include "korval/actifs/table_actifs.hh"
#include "korval/lanhost/commandes.hh"
#include "korval/lanhost/wifi_runtime.hh"
#endif

namespace korval::shell {

#if KORVAL_AVEC_HOTE_LAN

namespace {
ResultatCommande convertir(lanhost::ResultatCommande r) {
  return r.ok ? ResultatCommande{true, std::move(r.valeur), {}} : ResultatCommande::echec(std::move(r.erreur));
}
} // namespace

struct ModuleLan::Etat {
  lanhost::WifiRuntime runtime;
};

ModuleLan::ModuleLan() : m_etat(std::make_unique<Etat>()) {
  m_etat->runtime.definir_source_actifs([](std::string_view chemin) -> std::optional<lanhost::FichierActif> {
    auto actif = actifs::lire_actif(chemin);
    if (!actif) return std::nullopt;
    return lanhost::FichierActif{std::move(actif->contenu), std::move(actif->type_mime)};
  });
}

bool ModuleLan::disponible() const { return true; }

void ModuleLan::enregistrer_commandes(TableCommandes &table) {
  lanhost::WifiRuntime &rt = m_etat->runtime;
  table.ajouter("demarrer_serveur_wifi", {{"port", TypeArgument::port}, {"snapshotJson", TypeArgument::texte}},
                [&rt](const ArgumentsAppel &a) {
                  return convertir(lanhost::demarrer_serveur_wifi(rt, a.port("port"), a.texte("snapshotJson")));
                });
  table.ajouter("arreter_serveur_wifi", {},
                [&rt](const ArgumentsAppel &) { return convertir(lanhost::arreter_serveur_wifi(rt)); });
  table.ajouter("etat_serveur_wifi", {},
                [&rt](const ArgumentsAppel &) { return convertir(lanhost::etat_serveur_wifi(rt)); });
  table.ajouter("maj_snapshot_wifi", {{"snapshotJson", TypeArgument::texte}}, [&rt](const ArgumentsAppel &a) {
    return convertir(lanhost::maj_snapshot_wifi(rt, a.texte("snapshotJson")));
  });
  table.ajouter("tirer_mutations_wifi", {},
                [&rt](const ArgumentsAppel &) { return convertir(lanhost::tirer_mutations_wifi(rt)); });
  table.ajouter("revoquer_session_wifi", {{"token", TypeArgument::texte}}, [&rt](const ArgumentsAppel &a) {
    return convertir(lanhost::revoquer_session_wifi(rt, a.texte("token")));
  });
}

#else

struct ModuleLan::Etat {};

ModuleLan::ModuleLan() : m_etat(std::make_unique<Etat>()) {}

bool ModuleLan::disponible() const { return false; }

void ModuleLan::enregistrer_commandes(TableCommandes &table) {
  const auto absent = [](const ArgumentsAppel &) { return ResultatCommande::echec(MESSAGE_HOTE_LAN_ABSENT); };
  table.ajouter("demarrer_serveur_wifi", {{"port", TypeArgument::port}, {"snapshotJson", TypeArgument::texte}}, absent);
  table.ajouter("arreter_serveur_wifi", {}, absent);
  table.ajouter("etat_serveur_wifi", {}, absent);
  table.ajouter("maj_snapshot_wifi", {{"snapshotJson", TypeArgument::texte}}, absent);
  table.ajouter("tirer_mutations_wifi", {}, absent);
  table.ajouter("revoquer_session_wifi", {{"token", TypeArgument::texte}}, absent);
}

#endif

ModuleLan::~ModuleLan() = default;

} // namespace korval::shell
