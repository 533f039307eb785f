// Handing a file path or a URL to the desktop's default handler. The target always travels
// as one argument of a directly started program, never through a command interpreter's
// parsing, so "&", quotes or spaces in it cannot start anything else. Tests substitute
// their own Lanceur so that nothing is really opened.
#pragma once
#include <memory>
#include <optional>
#include <string>

namespace korval::plateforme {

class Lanceur {
public:
  virtual ~Lanceur() = default;
  // Starts the handler without waiting for it. nullopt on success, otherwise the operating
  // system's text for why the process could not start.
  virtual std::optional<std::string> ouvrir(const std::string &cible) = 0;
};

// xdg-open on Linux; `cmd /C start "" "{cible}"` without a console window on Windows.
std::unique_ptr<Lanceur> lanceurSysteme();

} // namespace korval::plateforme
