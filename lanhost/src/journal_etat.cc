// The state file's writer (see journal_etat.hh).
#include "journal_etat.hh"

#include "korval/plateforme/fichiers.hh"
#include "systeme.hh"

namespace korval::lanhost {

EcrivainEtat::~EcrivainEtat() {
  {
    std::lock_guard verrou(m_mutex);
    m_arret = true;
  }
  m_travail.notify_all();
  if (m_fil.joinable()) m_fil.join();
}

std::uint64_t EcrivainEtat::soumettre(EntreeEtat entree) {
  std::lock_guard verrou(m_mutex);
  if (!m_fil.joinable()) m_fil = std::thread(&EcrivainEtat::boucle, this);
  m_file.push_back(std::move(entree));
  m_travail.notify_one();
  return ++m_soumis;
}

void EcrivainEtat::attendre(std::uint64_t numero) {
  std::unique_lock verrou(m_mutex);
  m_fait.wait(verrou, [&] { return m_ecrit >= numero; });
}

void EcrivainEtat::vider() {
  std::unique_lock verrou(m_mutex);
  m_fait.wait(verrou, [&] { return m_ecrit >= m_soumis; });
}

void EcrivainEtat::ecrireLignes(const std::filesystem::path &dossier, const std::string &lignes) {
  if (lignes.empty() || m_echec) return;
  if (!ajouterAuFichier(dossier / NOM_JOURNAL_ETAT, lignes)) m_echec = true;
}

void EcrivainEtat::ecrireComplet(const EntreeEtat &entree) {
  std::error_code ec;
  std::filesystem::create_directories(entree.dossier, ec);
  // The lines already in the journal are covered by the whole file (its "journal" number
  // says so), so a crash between these two steps loses nothing and doubles nothing.
  const bool ok =
      plateforme::ecrireFichierAtomique(entree.dossier / NOM_FICHIER_ETAT, entree.texte, plateforme::Acces::Prive).ok &&
      viderFichier(entree.dossier / NOM_JOURNAL_ETAT);
  m_echec = !ok;
}

void EcrivainEtat::boucle() {
  for (;;) {
    std::deque<EntreeEtat> lot;
    std::uint64_t dernier = 0;
    {
      std::unique_lock verrou(m_mutex);
      m_travail.wait(verrou, [&] { return m_arret || !m_file.empty(); });
      if (m_file.empty()) return;
      lot.swap(m_file);
      dernier = m_soumis;
    }
    // Consecutive lines for one folder leave in one append and one flush.
    std::string lignes;
    std::filesystem::path dossier;
    for (auto &e : lot) {
      if (!lignes.empty() && (e.complete || e.dossier != dossier)) {
        ecrireLignes(dossier, lignes);
        lignes.clear();
      }
      if (e.complete) {
        ecrireComplet(e);
      } else {
        dossier = e.dossier;
        lignes += e.texte;
      }
    }
    ecrireLignes(dossier, lignes);
    {
      std::lock_guard verrou(m_mutex);
      m_ecrit = dernier;
    }
    m_fait.notify_all();
  }
}

} // namespace korval::lanhost
