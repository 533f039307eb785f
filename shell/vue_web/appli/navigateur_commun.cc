// The part of the browser's start that is the same on every platform.
#include <cstdlib>
#include <sstream>

#include "navigateur.hh"

namespace korval::vue_web {

std::vector<std::string> optionsModeApplication(const std::string &url, const std::filesystem::path &profil,
                                                int largeur, int hauteur) {
  std::vector<std::string> options = {
      "--app=" + url,
      // Not std::filesystem::path::string(): on Windows that is the ANSI code page, and a
      // user name with an accent would lose it. The launcher converts UTF-8 back.
      "--user-data-dir=" + std::string(reinterpret_cast<const char *>(profil.u8string().c_str())),
      "--window-size=" + std::to_string(largeur) + "," + std::to_string(hauteur),
      // Nothing asked of the user: no welcome or first-run page, no "make me your default
      // browser", no sign-in or sync prompt, no translation bar on French pages.
      "--no-first-run",
      "--no-default-browser-check",
      "--disable-sync",
      "--disable-features=Translate",
      // Nothing leaves the clinic's computer on its own, and the window starts at once.
      "--disable-background-networking",
      "--disable-component-update",
      "--no-pings",
  };
  if (const char *extra = std::getenv(VARIABLE_OPTIONS_NAVIGATEUR)) {
    std::istringstream mots(extra);
    for (std::string mot; mots >> mot;) options.push_back(mot);
  }
  return options;
}

} // namespace korval::vue_web
