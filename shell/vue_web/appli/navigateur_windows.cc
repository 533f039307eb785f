// Microsoft Edge (see navigateur.hh). The browser and every process it starts run in a job
// object: the window is closed when the job holds no process any more, and the job ends
// them all should this program end first. Closing asks Edge's windows to close (WM_CLOSE),
// so that it saves its profile, before ending the job outright.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <vector>

#include "navigateur.hh"

namespace korval::vue_web {
namespace {

// How long fermer leaves Edge to close its own windows before the job is ended outright.
constexpr DWORD DELAI_FERMETURE_MS = 5000;

// Two passes: the first call only measures the UTF-16 length, the second fills a string of exactly
// that size. An empty input returns at once, since a length of zero cannot go to the conversion
// call.
std::wstring large(const std::string &utf8) {
  if (utf8.empty()) return {};
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring w(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), w.data(), n);
  return w;
}

// The system's text for a Win32 error, in UTF-8; "erreur " followed by the code when the system
// has none. The buffer the system allocates is freed with LocalFree.
std::string texteErreur(DWORD code) {
  wchar_t *tampon = nullptr;
  FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                 code, 0, reinterpret_cast<wchar_t *>(&tampon), 0, nullptr);
  std::string texte = "erreur " + std::to_string(code);
  if (tampon) {
    // With -1 as length, n counts the terminating null, so the text holds n - 1 characters and n >
    // 1 skips an empty message.
    const int n = WideCharToMultiByte(CP_UTF8, 0, tampon, -1, nullptr, 0, nullptr, nullptr);
    if (n > 1) {
      texte.assign(static_cast<std::size_t>(n - 1), '\0');
      WideCharToMultiByte(CP_UTF8, 0, tampon, -1, texte.data(), n, nullptr, nullptr);
      while (!texte.empty() && (texte.back() == '\n' || texte.back() == '\r')) texte.pop_back();
    }
    LocalFree(tampon);
  }
  return texte;
}

// One argument quoted the way CommandLineToArgvW reads it back.
void ajouterArgument(std::wstring &ligne, const std::wstring &argument) {
  // Arguments are separated by a single space.
  if (!ligne.empty()) ligne += L' ';
  // An argument with no space, tab or quote goes as it is; an empty one must be quoted ("") or it
  // would vanish from the command line.
  if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos) {
    ligne += argument;
    return;
  }
  ligne += L'"';
  std::size_t barres = 0;
  for (const wchar_t c : argument) {
    if (c == L'\\') {
      ++barres;
      continue;
    }
    if (c == L'"')
      ligne.append(barres * 2 + 1, L'\\');
    else
      ligne.append(barres, L'\\');
    barres = 0;
    ligne += c;
  }
  ligne.append(barres * 2, L'\\');
  ligne += L'"';
}

// Owns the job and its completion port. m_fini links the two threads: attendreFin sets it once the
// job is empty, fermer waits on it.
class ProcessusWindows final : public ProcessusNavigateur {
public:
  ProcessusWindows(HANDLE job, HANDLE port) : m_job(job), m_port(port) {}
  ~ProcessusWindows() override {
    CloseHandle(m_fini);
    CloseHandle(m_port);
    // The job was given JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE in lancerNavigateur.
    CloseHandle(m_job); // kills whatever is left (JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE)
  }

  void attendreFin() override {
    // Each turn first asks the job how many processes it holds, then waits up to a second for the
    // port's next message. A message other than ACTIVE_PROCESS_ZERO, or a timeout, just starts
    // another turn.
    for (;;) {
      if (vide()) break;
      DWORD message = 0;
      ULONG_PTR cle = 0;
      LPOVERLAPPED donnees = nullptr;
      // Time-bounded, so that a notification lost by the system cannot hang the program.
      if (GetQueuedCompletionStatus(m_port, &message, &cle, &donnees, 1000) &&
          message == JOB_OBJECT_MSG_ACTIVE_PROCESS_ZERO)
        break;
    }
    // Wakes a fermer waiting on another thread; the event is manual-reset, so a later wait also
    // returns at once.
    SetEvent(m_fini);
  }

  void fermer() override {
    // WM_CLOSE goes to each visible top-level window of the job's processes. Unless attendreFin
    // signals the job empty within DELAI_FERMETURE_MS, every process left is ended.
    if (vide()) return;
    EnumWindows(&ProcessusWindows::fermerFenetre, reinterpret_cast<LPARAM>(this));
    if (WaitForSingleObject(m_fini, DELAI_FERMETURE_MS) != WAIT_OBJECT_0) TerminateJobObject(m_job, 0);
  }

private:
  // Also false when the query fails, so a failed query keeps attendreFin waiting rather than
  // ending it early.
  bool vide() const {
    JOBOBJECT_BASIC_ACCOUNTING_INFORMATION info{};
    return QueryInformationJobObject(m_job, JobObjectBasicAccountingInformation, &info, sizeof info, nullptr) &&
           info.ActiveProcesses == 0;
  }

  // Called for each top-level window on the desktop; it always returns TRUE, so the enumeration
  // goes on, also past windows whose process cannot be opened. PostMessageW does not wait for Edge
  // to handle the close.
  static BOOL CALLBACK fermerFenetre(HWND fenetre, LPARAM p) {
    auto *self = reinterpret_cast<ProcessusWindows *>(p);
    DWORD pid = 0;
    GetWindowThreadProcessId(fenetre, &pid);
    HANDLE processus = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (!processus) return TRUE;
    BOOL dedans = FALSE;
    if (IsProcessInJob(processus, self->m_job, &dedans) && dedans && IsWindowVisible(fenetre))
      PostMessageW(fenetre, WM_CLOSE, 0, 0);
    CloseHandle(processus);
    return TRUE;
  }

  HANDLE m_job;
  HANDLE m_port;
  // Manual-reset and unsignalled at start.
  HANDLE m_fini = CreateEventW(nullptr, TRUE, FALSE, nullptr);
};

// The first call gives the size with its terminating null, the second the characters copied
// without it, hence the resize. Only presence is reported to callers that test the optional alone.
std::optional<std::wstring> variable(const wchar_t *nom) {
  const DWORD n = GetEnvironmentVariableW(nom, nullptr, 0);
  if (n == 0) return std::nullopt;
  std::wstring valeur(n, L'\0');
  const DWORD lu = GetEnvironmentVariableW(nom, valeur.data(), n);
  valeur.resize(lu);
  return valeur;
}

} // namespace

std::optional<std::filesystem::path> trouverNavigateur() {
  std::error_code ec;
  // KORVAL_NAVIGATEUR replaces the search entirely: when it names no regular file the result is
  // nullopt, with no fallback to Edge's usual folders.
  if (auto choisi = variable(L"KORVAL_NAVIGATEUR"); choisi && !choisi->empty()) {
    if (std::filesystem::is_regular_file(*choisi, ec)) return std::filesystem::path(*choisi);
    return std::nullopt;
  }
  // ec keeps a missing or unreadable folder from throwing; that root is simply passed over.
  for (const wchar_t *racine : {L"ProgramFiles(x86)", L"ProgramFiles", L"LOCALAPPDATA"}) {
    const auto dossier = variable(racine);
    if (!dossier || dossier->empty()) continue;
    const auto chemin = std::filesystem::path(*dossier) / L"Microsoft" / L"Edge" / L"Application" / L"msedge.exe";
    if (std::filesystem::is_regular_file(chemin, ec)) return chemin;
  }
  return std::nullopt;
}

std::string messageNavigateurAbsent() {
  return "Microsoft Edge est introuvable sur cet ordinateur. KORVAL Santelia Pro s'affiche dans Microsoft Edge, "
         "fourni avec Windows 10 et 11 : installez-le ou réparez-le (Paramètres > Applications > Microsoft Edge > "
         "Modifier > Réparer), puis relancez KORVAL Santelia Pro. Vos données ne sont pas touchées.";
}

std::unique_ptr<ProcessusNavigateur> lancerNavigateur(const std::filesystem::path &programme,
                                                      const std::vector<std::string> &options, std::string &erreur) {
  std::wstring ligne;
  // The command line starts with the program itself, as a started process expects its first
  // argument; the options arrive as UTF-8 and are widened first.
  ajouterArgument(ligne, programme.wstring());
  for (const auto &o : options) ajouterArgument(ligne, large(o));

  HANDLE job = CreateJobObjectW(nullptr, nullptr);
  HANDLE port = CreateIoCompletionPort(INVALID_HANDLE_VALUE, nullptr, 0, 1);
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limites{};
  limites.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  JOBOBJECT_ASSOCIATE_COMPLETION_PORT association{};
  // Each notification from the job arrives on the port with the job's handle as key.
  association.CompletionKey = job;
  association.CompletionPort = port;
  // GetLastError is read before any CloseHandle could change it.
  if (!job || !port || !SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limites, sizeof limites) ||
      !SetInformationJobObject(job, JobObjectAssociateCompletionPortInformation, &association, sizeof association)) {
    erreur = texteErreur(GetLastError());
    if (job) CloseHandle(job);
    if (port) CloseHandle(port);
    return nullptr;
  }

  STARTUPINFOW demarrage{};
  demarrage.cb = sizeof demarrage;
  PROCESS_INFORMATION processus{};
  // Suspended until it is in the job, so that nothing it starts escapes the job.
  if (!CreateProcessW(programme.c_str(), ligne.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr, nullptr,
                      &demarrage, &processus)) {
    erreur = texteErreur(GetLastError());
    CloseHandle(port);
    CloseHandle(job);
    return nullptr;
  }
  // A failed assignment ends the still-suspended process before it has run a single instruction.
  if (!AssignProcessToJobObject(job, processus.hProcess)) {
    erreur = texteErreur(GetLastError());
    TerminateProcess(processus.hProcess, 1);
    CloseHandle(processus.hThread);
    CloseHandle(processus.hProcess);
    CloseHandle(port);
    CloseHandle(job);
    return nullptr;
  }
  ResumeThread(processus.hThread);
  // Both handles can go: from here on, the job alone follows the browser and every process it
  // starts.
  CloseHandle(processus.hThread);
  CloseHandle(processus.hProcess);
  return std::make_unique<ProcessusWindows>(job, port);
}

void signalerErreurDemarrage(const std::string &titre, const std::string &message) {
  std::cerr << titre << " : " << message << std::endl;
  // stderr gets the message in every case; only presence of KORVAL_SANS_DIALOGUE is tested, not
  // its value.
  if (!variable(L"KORVAL_SANS_DIALOGUE"))
    MessageBoxW(nullptr, large(message).c_str(), large(titre).c_str(), MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}

} // namespace korval::vue_web
