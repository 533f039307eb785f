// Debian's Chromium (see navigateur.hh). The browser runs in a process group of its own, so
// that closing it reaches its helpers too; SIGTERM lets it save its profile before it ends.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <mutex>
#include <system_error>

#include "navigateur.hh"

extern char **environ;

namespace korval::vue_web {
namespace {

constexpr std::chrono::seconds DELAI_FERMETURE{5};

class ProcessusPosix final : public ProcessusNavigateur {
public:
  explicit ProcessusPosix(pid_t pid) : m_pid(pid) {}

  void attendreFin() override {
    int statut = 0;
    while (::waitpid(m_pid, &statut, 0) < 0 && errno == EINTR) {}
    std::lock_guard verrou(m_verrou);
    m_fini = true;
    m_signal.notify_all();
  }

  void fermer() override {
    std::unique_lock verrou(m_verrou);
    if (m_fini) return;
    // The group, not only the browser: its helpers must not outlive the window either. Until
    // attendreFin has reaped it, the process id cannot have been reused.
    ::kill(-m_pid, SIGTERM);
    if (!m_signal.wait_for(verrou, DELAI_FERMETURE, [this] { return m_fini; })) ::kill(-m_pid, SIGKILL);
  }

private:
  pid_t m_pid;
  std::mutex m_verrou;
  std::condition_variable m_signal;
  bool m_fini = false;
};

} // namespace

std::optional<std::filesystem::path> trouverNavigateur() {
  if (const char *choisi = std::getenv(VARIABLE_NAVIGATEUR); choisi && *choisi) {
    if (::access(choisi, X_OK) == 0) return std::filesystem::path(choisi);
    return std::nullopt;
  }
  for (const char *candidat : {"/usr/bin/chromium", "/usr/bin/chromium-browser"})
    if (::access(candidat, X_OK) == 0) return std::filesystem::path(candidat);
  return std::nullopt;
}

std::string messageNavigateurAbsent() {
  return "Chromium est introuvable sur cet ordinateur (/usr/bin/chromium). KORVAL Santelia Pro s'affiche "
         "dans Chromium : installez le paquet « chromium », puis relancez le programme.";
}

std::unique_ptr<ProcessusNavigateur> lancerNavigateur(const std::filesystem::path &programme,
                                                      const std::vector<std::string> &options, std::string &erreur) {
  std::vector<std::string> arguments;
  arguments.push_back(programme.string());
  arguments.insert(arguments.end(), options.begin(), options.end());
  std::vector<char *> argv;
  for (auto &a : arguments) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawnattr_t attributs;
  posix_spawnattr_init(&attributs);
  posix_spawnattr_setflags(&attributs, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK);
  posix_spawnattr_setpgroup(&attributs, 0);
  sigset_t aucun;
  sigemptyset(&aucun);
  posix_spawnattr_setsigmask(&attributs, &aucun);
  // The browser's own output is noise for the program's users; keep stderr for its errors.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  const int code = ::posix_spawn(&pid, argv[0], &actions, &attributs, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributs);
  if (code != 0) {
    erreur = std::error_code(code, std::generic_category()).message();
    return nullptr;
  }
  return std::make_unique<ProcessusPosix>(pid);
}

void signalerErreurDemarrage(const std::string &titre, const std::string &message) {
  std::cerr << titre << " : " << message << std::endl;
}

} // namespace korval::vue_web
