// Linux: xdg-open started with posix_spawnp, the target as its single argument. Its output
// goes to /dev/null (the shell's own stdout is not the handler's), and a detached thread
// reaps it so no zombie is left behind while the command itself returns at once.
#include "korval/plateforme/lanceur.hh"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <system_error>
#include <thread>

extern char **environ;

namespace korval::plateforme {
namespace {

class LanceurXdg final : public Lanceur {
public:
  std::optional<std::string> ouvrir(const std::string &cible) override {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);

    std::string programme = "xdg-open";
    std::string argument = cible;
    char *argv[] = {programme.data(), argument.data(), nullptr};
    pid_t pid = 0;
    const int erreur = posix_spawnp(&pid, programme.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (erreur != 0) return std::error_code(erreur, std::generic_category()).message();
    std::thread([pid] {
      int statut = 0;
      while (waitpid(pid, &statut, 0) < 0 && errno == EINTR) {}
    }).detach();
    return std::nullopt;
  }
};

} // namespace

std::unique_ptr<Lanceur> lanceurSysteme() { return std::make_unique<LanceurXdg>(); }

} // namespace korval::plateforme
