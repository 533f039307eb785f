/*
 * Runs submitted tasks on a fixed set of worker threads that share one queue under m_verrou, woken
 * through m_signal. Tasks run outside the lock, so several can run at once, in no set order.
 */
#include "korval/shell/executeur.hh"

namespace korval::shell {

Executeur::Executeur(std::size_t nbThreads) {
  if (nbThreads == 0) nbThreads = 1;
  for (std::size_t i = 0; i < nbThreads; ++i) m_threads.emplace_back([this] { boucle(); });
}

Executeur::~Executeur() {
  {
    std::lock_guard verrou(m_verrou);
    m_arret = true;
    // Tasks still queued are dropped and never run; join waits only for tasks already running.
    m_file.clear();
  }
  m_signal.notify_all();
  for (auto &t : m_threads) t.join();
}

void Executeur::soumettre(std::function<void()> tache) {
  {
    std::lock_guard verrou(m_verrou);
    // A task submitted after shutdown has begun is discarded without notice.
    if (m_arret) return;
    m_file.push_back(std::move(tache));
  }
  m_signal.notify_one();
}

void Executeur::boucle() {
  for (;;) {
    std::function<void()> tache;
    {
      std::unique_lock verrou(m_verrou);
      m_signal.wait(verrou, [this] { return m_arret || !m_file.empty(); });
      if (m_arret) return;
      tache = std::move(m_file.front());
      m_file.pop_front();
    }
    tache();
  }
}

} // namespace korval::shell
