// The state file's writer (see journal_etat.hh).
#include "journal_etat.hh"

#include <algorithm>

#include "korval/plateforme/fichiers.hh"
#include "systeme.hh"

namespace korval::lanhost {

EcrivainEtat::~EcrivainEtat() {
  {
    plateforme::Garde garde(m_verrou);
    m_arret = true;
  }
  m_travail.reveillerTous();
  if (m_fil.joinable()) m_fil.join();
  // The flushing threads end once nothing appended is left to flush.
  {
    plateforme::Garde garde(m_verrou);
    m_arret_synchro = true;
  }
  m_a_synchroniser.reveillerTous();
  for (auto &f : m_synchros) f.join();
}

std::uint64_t EcrivainEtat::soumettre(EntreeEtat entree) {
  plateforme::Garde garde(m_verrou);
  if (!m_fil.joinable()) {
    m_fil = std::thread(&EcrivainEtat::boucle, this);
    for (std::size_t i = 0; i < NB_FILS_SYNCHRONISATION; ++i)
      m_synchros.emplace_back(&EcrivainEtat::synchroniser, this);
  }
  m_file.push_back(std::move(entree));
  m_travail.reveillerUn();
  return ++m_soumis;
}

bool EcrivainEtat::attendre(std::uint64_t numero) {
  plateforme::Garde garde(m_verrou);
  while (m_ecrit < numero) m_fait.attendre(m_verrou);
  return std::none_of(m_echouees.begin(), m_echouees.end(),
                      [&](const auto &e) { return e.first <= numero && numero <= e.second; });
}

void EcrivainEtat::noterEchec(std::uint64_t premier, std::uint64_t dernier) {
  plateforme::Garde garde(m_verrou);
  m_echouees.emplace_back(premier, dernier);
  // Waiters look for their entry at once; old spans matter to nobody.
  while (m_echouees.size() > 64) m_echouees.pop_front();
}

void EcrivainEtat::vider() {
  plateforme::Garde garde(m_verrou);
  while (m_ecrit < m_soumis) m_fait.attendre(m_verrou);
}

void EcrivainEtat::terminer(std::uint64_t numero) {
  {
    plateforme::Garde garde(m_verrou);
    m_ecrit = std::max(m_ecrit, numero);
    // Nothing up to it needs a flush any more (a whole file covers the lines before it).
    m_ajoute = std::max(m_ajoute, numero);
    m_demande = std::max(m_demande, numero);
  }
  m_fait.reveillerTous();
}

void EcrivainEtat::ecrireLignes(const std::filesystem::path &dossier, const std::string &lignes, std::uint64_t premier,
                                std::uint64_t dernier) {
  std::shared_ptr<FichierOuvert> journal;
  if (!lignes.empty()) {
    if (!m_echec) journal = ajouterSansSynchroniser(dossier / NOM_JOURNAL_ETAT, lignes);
    if (!journal) {
      m_echec = true;
      noterEchec(premier, dernier);
      terminer(dernier);
      return;
    }
  }
  {
    plateforme::Garde garde(m_verrou);
    if (journal) m_journal = std::move(journal);
    m_ajoute = std::max(m_ajoute, dernier);
  }
  m_a_synchroniser.reveillerUn();
}

void EcrivainEtat::synchroniser() {
  for (;;) {
    std::uint64_t cible = 0, precedente = 0;
    std::shared_ptr<FichierOuvert> journal;
    {
      plateforme::Garde garde(m_verrou);
      while (!m_arret_synchro && m_ajoute <= m_demande) m_a_synchroniser.attendre(m_verrou);
      if (m_ajoute <= m_demande) return;
      cible = m_ajoute;
      precedente = m_demande;
      journal = m_journal;
      m_demande = cible;
    }
    const bool ok = !journal || journal->synchroniser();
    journal.reset();
    if (!ok) noterEchec(precedente + 1, cible);
    plateforme::Garde garde(m_verrou);
    if (!ok) m_echec = true;
    if (cible > m_ecrit) {
      m_ecrit = cible;
      m_fait.reveillerTous();
    }
  }
}

void EcrivainEtat::ecrireComplet(const EntreeEtat &entree, std::uint64_t numero) {
  std::error_code ec;
  std::filesystem::create_directories(entree.dossier, ec);
  // The lines already in the journal are covered by the whole file (its "journal" number
  // says so), so a crash between these two steps loses nothing and doubles nothing.
  const bool ok =
      plateforme::ecrireFichierAtomique(entree.dossier / NOM_FICHIER_ETAT, entree.texte, plateforme::Acces::Prive).ok &&
      viderFichier(entree.dossier / NOM_JOURNAL_ETAT);
  m_echec = !ok;
  if (!ok) noterEchec(numero, numero);
}

void EcrivainEtat::boucle() {
  for (;;) {
    std::deque<EntreeEtat> lot;
    std::uint64_t numero = 0;
    {
      plateforme::Garde garde(m_verrou);
      while (!m_arret && m_file.empty()) m_travail.attendre(m_verrou);
      if (m_file.empty()) return;
      lot.swap(m_file);
      numero = m_pris;
      m_pris = m_soumis;
    }
    // Consecutive lines for one folder leave in one append.
    std::string lignes;
    std::filesystem::path dossier;
    std::uint64_t premier = numero + 1;
    for (auto &e : lot) {
      ++numero;
      if (!lignes.empty() && (e.complete || e.dossier != dossier)) {
        ecrireLignes(dossier, lignes, premier, numero - 1);
        lignes.clear();
      }
      if (lignes.empty()) premier = numero;
      if (e.complete) {
        ecrireComplet(e, numero);
        terminer(numero);
      } else {
        dossier = e.dossier;
        lignes += e.texte;
      }
    }
    ecrireLignes(dossier, lignes, premier, numero);
  }
}

} // namespace korval::lanhost
