// The browser that shows the window in app mode: where it is, how it starts, how its end is
// seen and how it is asked to close. Microsoft Edge on Windows, Debian's Chromium on Linux;
// one implementation file per platform (navigateur_posix.cc, navigateur_windows.cc).
#pragma once
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace korval::vue_web {

// The window's own loopback port: outside the LAN host's 47820–47829, and fixed, because
// the browser keeps the page's data under its origin (http://127.0.0.1:47850).
inline constexpr unsigned short PORT_FENETRE = 47850;
// Exit codes of a start that could not show the window, distinct so that a script (the
// installer's check) can tell them apart from a crash or a normal end.
inline constexpr int CODE_NAVIGATEUR_ABSENT = 4;
inline constexpr int CODE_PORT_OCCUPE = 5;

// Test-only switches, off unless set: KORVAL_NAVIGATEUR names the browser program instead of
// the search below; KORVAL_NAVIGATEUR_OPTIONS adds switches (space-separated) to its start,
// for machines where it runs as root or without a GPU.
inline constexpr const char *VARIABLE_NAVIGATEUR = "KORVAL_NAVIGATEUR";
inline constexpr const char *VARIABLE_OPTIONS_NAVIGATEUR = "KORVAL_NAVIGATEUR_OPTIONS";

// The browser program, or nullopt when none is installed where it is looked for:
// Edge under Program Files (x86), Program Files, then the user's LOCALAPPDATA on Windows;
// /usr/bin/chromium on Linux.
std::optional<std::filesystem::path> trouverNavigateur();

// What the user is told when trouverNavigateur finds nothing.
std::string messageNavigateurAbsent();

// The switches of an app-mode window: its page, a profile of its own (so the clinic's data
// never mixes with the user's browsing) and nothing asked of the user at start.
std::vector<std::string> optionsModeApplication(const std::string &url, const std::filesystem::path &profil,
                                                int largeur, int hauteur);

class ProcessusNavigateur {
public:
  virtual ~ProcessusNavigateur() = default;
  // Blocks until the browser and every process it started have ended. Called once, by the
  // one thread that watches the browser; the object lives until that call has returned.
  virtual void attendreFin() = 0;
  // Asks the browser to close its windows; ends it outright if it has not after a while.
  // Callable from another thread than attendreFin's.
  virtual void fermer() = 0;
};

// nullptr with `erreur` set (the system's text) when the process cannot start.
std::unique_ptr<ProcessusNavigateur> lancerNavigateur(const std::filesystem::path &programme,
                                                      const std::vector<std::string> &options, std::string &erreur);

// Tells the user why the window cannot open: a message box on Windows (unless
// KORVAL_SANS_DIALOGUE is set, for tests), always on stderr.
void signalerErreurDemarrage(const std::string &titre, const std::string &message);

} // namespace korval::vue_web
