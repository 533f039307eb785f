// A fixed set of command threads fed from one queue, so that commands never run on the
// window's event-loop thread and several can run at once. Destruction lets the running
// tasks finish, drops the queued ones and joins every thread.
#pragma once
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace korval::shell {

class Executeur {
public:
  explicit Executeur(std::size_t nbThreads);
  ~Executeur();
  Executeur(const Executeur &) = delete;
  Executeur &operator=(const Executeur &) = delete;

  // The task must not throw; it runs on one of the command threads.
  void soumettre(std::function<void()> tache);

private:
  void boucle();

  std::mutex m_verrou;
  std::condition_variable m_signal;
  std::deque<std::function<void()>> m_file;
  bool m_arret = false;
  std::vector<std::thread> m_threads;
};

} // namespace korval::shell
