// WifiRuntime (see wifi_runtime.hh).
#include "korval/lanhost/wifi_runtime.hh"

#include <chrono>

#include "fichier_etat.hh"
#include "journal_etat.hh"
#include "korval/plateforme/environnement.hh"
#include "serveur.hh"

namespace korval::lanhost {

WifiRuntime::WifiRuntime() : WifiRuntime(OptionsRuntime{}) {}

WifiRuntime::WifiRuntime(OptionsRuntime options)
    : m_options(std::move(options)), m_ecrivain(std::make_unique<EcrivainEtat>()),
      m_serveur(std::make_unique<Serveur>(*this)) {
  m_serveur->definirSource(m_options.source_actifs);
}

// The server goes first: its threads use the state and the writer, which must outlive them.
// The writer then puts on disk what is still waiting.
WifiRuntime::~WifiRuntime() {
  m_serveur.reset();
  m_ecrivain.reset();
}

std::uint64_t WifiRuntime::journaliser(const std::optional<std::filesystem::path> &base, bool complete) {
  auto entree = preparerEcriture(m_etat, base, complete || m_ecrivain->enEchec());
  return entree ? m_ecrivain->soumettre(std::move(*entree)) : 0;
}

void WifiRuntime::viderEcritures() { m_ecrivain->vider(); }

bool WifiRuntime::attendreEcriture(std::uint64_t numero) { return numero == 0 || m_ecrivain->attendre(numero); }

bool WifiRuntime::ecritureEnEchec() const { return m_ecrivain->enEchec(); }

void WifiRuntime::definirSourceActifs(SourceActifs source) { m_serveur->definirSource(std::move(source)); }

ResultatDemarrage WifiRuntime::demarrer(std::uint16_t port) { return m_serveur->demarrer(port); }

void WifiRuntime::arreter() { m_serveur->arreter(); }

bool WifiRuntime::enMarche() const { return m_serveur->enMarche(); }

std::int64_t WifiRuntime::maintenant() const {
  if (m_options.horloge) return m_options.horloge();
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::optional<std::filesystem::path> WifiRuntime::baseEtat() const {
  if (m_options.base_etat) return m_options.base_etat();
  return baseEtatDepuisEnvironnement(plateforme::variableEnvironnement);
}

} // namespace korval::lanhost
