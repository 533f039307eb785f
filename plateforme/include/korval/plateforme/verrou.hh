// A mutex, its scoped guard and a condition variable that clang's thread-safety analysis
// understands: data carries GUARDED_BY(its mutex), functions that need a mutex held carry
// REQUIRES, functions that must not be called with it held carry EXCLUDES, and the order of
// two mutexes is ACQUIRED_BEFORE/ACQUIRED_AFTER. With -Wthread-safety (clang) a read or a
// write outside the lock is a compile error under KORVAL_WERROR; other compilers (GCC,
// mingw-w64) see empty macros and the plain standard types underneath.
//
// The analysis does not look into lambdas with the caller's locks: a wait's condition is
// therefore written as a loop in the function that holds the lock (see Condition), and a
// callback run under its caller's lock says so with verifierTenu(), checked at run time.
#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

#if defined(__clang__)
#define KORVAL_ANNOTATION_VERROU(x) __attribute__((x))
#else
#define KORVAL_ANNOTATION_VERROU(x)
#endif

#define CAPABILITY(x) KORVAL_ANNOTATION_VERROU(capability(x))
#define SCOPED_CAPABILITY KORVAL_ANNOTATION_VERROU(scoped_lockable)
#define GUARDED_BY(x) KORVAL_ANNOTATION_VERROU(guarded_by(x))
#define PT_GUARDED_BY(x) KORVAL_ANNOTATION_VERROU(pt_guarded_by(x))
#define ACQUIRED_BEFORE(...) KORVAL_ANNOTATION_VERROU(acquired_before(__VA_ARGS__))
#define ACQUIRED_AFTER(...) KORVAL_ANNOTATION_VERROU(acquired_after(__VA_ARGS__))
#define REQUIRES(...) KORVAL_ANNOTATION_VERROU(requires_capability(__VA_ARGS__))
#define ACQUIRE(...) KORVAL_ANNOTATION_VERROU(acquire_capability(__VA_ARGS__))
#define RELEASE(...) KORVAL_ANNOTATION_VERROU(release_capability(__VA_ARGS__))
#define TRY_ACQUIRE(...) KORVAL_ANNOTATION_VERROU(try_acquire_capability(__VA_ARGS__))
#define EXCLUDES(...) KORVAL_ANNOTATION_VERROU(locks_excluded(__VA_ARGS__))
#define ASSERT_CAPABILITY(x) KORVAL_ANNOTATION_VERROU(assert_capability(x))
#define RETURN_CAPABILITY(x) KORVAL_ANNOTATION_VERROU(lock_returned(x))
#define NO_THREAD_SAFETY_ANALYSIS KORVAL_ANNOTATION_VERROU(no_thread_safety_analysis)

namespace korval::plateforme {

class Condition;

class CAPABILITY("mutex") Verrou {
public:
  Verrou() = default;
  Verrou(const Verrou &) = delete;
  Verrou &operator=(const Verrou &) = delete;

  void lock() ACQUIRE() {
    m_mutex.lock();
    m_detenteur = std::this_thread::get_id();
  }
  void unlock() RELEASE() {
    m_detenteur = std::thread::id();
    m_mutex.unlock();
  }
  bool try_lock() TRY_ACQUIRE(true) {
    if (!m_mutex.try_lock()) return false;
    m_detenteur = std::this_thread::get_id();
    return true;
  }
  // For code the analysis cannot follow, such as a callback that its caller runs with the
  // lock held: from here on the analysis counts the lock as held, and a call from a thread
  // that does not hold it throws std::logic_error (a bug) instead of racing.
  void verifierTenu() const ASSERT_CAPABILITY(this) {
    if (m_detenteur != std::this_thread::get_id()) throw std::logic_error("verrou non tenu par ce fil");
  }

private:
  friend class Condition;
  std::mutex m_mutex;
  std::atomic<std::thread::id> m_detenteur{}; // only for verifierTenu
};

// Holds the mutex from its construction to the end of its scope.
class SCOPED_CAPABILITY Garde {
public:
  explicit Garde(Verrou &verrou) ACQUIRE(verrou) : m_verrou(verrou) { m_verrou.lock(); }
  ~Garde() RELEASE() { m_verrou.unlock(); }
  Garde(const Garde &) = delete;
  Garde &operator=(const Garde &) = delete;

private:
  Verrou &m_verrou;
};

// A condition variable over a Verrou. Every wait needs the mutex held, releases it while
// asleep and holds it again on return; it may return without a notification, so callers
// wait in a loop over their condition:
//   while (!pret) condition.attendre(verrou);
class Condition {
public:
  void attendre(Verrou &verrou) REQUIRES(verrou) {
    std::unique_lock l(verrou.m_mutex, std::adopt_lock);
    verrou.m_detenteur = std::thread::id();
    m_condition.wait(l);
    verrou.m_detenteur = std::this_thread::get_id();
    l.release();
  }
  // False once the deadline has passed.
  bool attendreJusqua(Verrou &verrou, std::chrono::steady_clock::time_point echeance) REQUIRES(verrou) {
    std::unique_lock l(verrou.m_mutex, std::adopt_lock);
    verrou.m_detenteur = std::thread::id();
    const bool avant = m_condition.wait_until(l, echeance) == std::cv_status::no_timeout;
    verrou.m_detenteur = std::this_thread::get_id();
    l.release();
    return avant;
  }
  void reveillerUn() { m_condition.notify_one(); }
  void reveillerTous() { m_condition.notify_all(); }

private:
  std::condition_variable m_condition;
};

} // namespace korval::plateforme
