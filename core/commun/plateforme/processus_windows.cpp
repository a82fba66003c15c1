/*
 * Starts a program through CreateProcessW with its standard output in an anonymous pipe, after
 * turning the UTF-8 arguments into one quoted UTF-16 command line. Reading, during the run or
 * after the kill, first asks PeekNamedPipe how much is waiting, then fetches that amount, so an
 * empty pipe does not block. The object owns the process handle and the read end; the kill closes
 * the process handle early and sets it to null, which tells the destructor to leave it alone.
 */
#include <windows.h>

#include <thread>

#include "core/commun/erreur_systeme.h"
#include "core/commun/plateforme/processus.h"

namespace korvan::systeme {
namespace {

// Code de sortie choisi pour la mort imposée : distinct de tout code que l'écrivain rend.
constexpr UINT kCodeTue = 0xC0DE;

// The first call measures, the second fills. The length is passed explicitly, so n counts no
// terminator; empty text leaves early because MultiByteToWideChar rejects a zero length.
std::wstring large(const std::string& utf8) {
  if (utf8.empty()) return {};
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring w(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), w.data(), n);
  return w;
}

// Règles de CommandLineToArgvW : guillemets, barres obliques inverses doublées devant eux.
std::wstring argumentCite(const std::wstring& a) {
  // Backslashes alone need no quoting. An empty argument does, or it would vanish from the command
  // line.
  if (!a.empty() && a.find_first_of(L" \t\"") == std::wstring::npos) return a;
  std::wstring r = L"\"";
  std::size_t barres = 0;
  for (wchar_t c : a) {
    if (c == L'\\') {
      ++barres;
      continue;
    }
    // barres holds the backslashes seen just before c. In front of a quote they are doubled, plus
    // one to escape the quote: one backslash and a quote become three backslashes and a quote. In
    // front of another character they are copied as they are.
    if (c == L'"') r.append(barres * 2 + 1, L'\\');
    else r.append(barres, L'\\');
    barres = 0;
    r.push_back(c);
  }
  // The closing quote comes next, so trailing backslashes are doubled too: one at the end of the
  // argument becomes two.
  r.append(barres * 2, L'\\');
  r.push_back(L'"');
  return r;
}

class ProcessusWindows final : public ProcessusEnfant {
 public:
  ProcessusWindows(HANDLE processus, HANDLE sortie) : processus_(processus), sortie_(sortie) {}
  ~ProcessusWindows() override {
    if (processus_ != nullptr) {
      TerminateProcess(processus_, kCodeTue);
      WaitForSingleObject(processus_, INFINITE);
      CloseHandle(processus_);
    }
    CloseHandle(sortie_);
  }

  // Un tube anonyme ne se sonde pas : on regarde ce qui attend, par petites pauses.
  bool lire(std::string& lu, std::chrono::microseconds delai) override {
    const auto echeance = std::chrono::steady_clock::now() + delai;
    for (;;) {
      DWORD disponible = 0;
      if (!PeekNamedPipe(sortie_, nullptr, 0, nullptr, &disponible, nullptr)) return false;
      if (disponible > 0) return lireDisponible(lu, disponible);
      // Tested after the peek, so even a zero delay gets one look at the pipe.
      if (std::chrono::steady_clock::now() >= echeance) return true;
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
  }

  bool tuer(std::string& lu) override {
    // Must come before TerminateProcess: afterwards a child that had exited by itself could not be
    // told from one killed here.
    const bool vivait = WaitForSingleObject(processus_, 0) == WAIT_TIMEOUT;
    TerminateProcess(processus_, kCodeTue);
    WaitForSingleObject(processus_, INFINITE);
    CloseHandle(processus_);
    processus_ = nullptr;
    for (;;) {
      DWORD disponible = 0;
      if (!PeekNamedPipe(sortie_, nullptr, 0, nullptr, &disponible, nullptr) || disponible == 0) break;
      if (!lireDisponible(lu, disponible)) break;
    }
    return vivait;
  }

 private:
  // disponible comes from a peek just before, so ReadFile has bytes ready and does not wait.
  bool lireDisponible(std::string& lu, DWORD disponible) {
    std::string tampon(disponible, '\0');
    DWORD n = 0;
    if (!ReadFile(sortie_, tampon.data(), disponible, &n, nullptr) || n == 0) return false;
    lu.append(tampon.data(), n);
    return true;
  }

  HANDLE processus_;
  HANDLE sortie_;
};

}  // namespace

Resultat<std::unique_ptr<ProcessusEnfant>> ProcessusEnfant::lancer(const std::filesystem::path& programme,
                                                                   const std::vector<std::string>& arguments) {
  SECURITY_ATTRIBUTES heritable{sizeof heritable, nullptr, TRUE};
  HANDLE lecture = nullptr, ecriture = nullptr;
  if (!CreatePipe(&lecture, &ecriture, &heritable, 1 << 20))
    return erreur(CodeErreur::Interne, descriptionErreurWindows(GetLastError()));
  // The child inherits the write end only.
  SetHandleInformation(lecture, HANDLE_FLAG_INHERIT, 0);
  std::wstring ligne = argumentCite(programme.wstring());
  for (const auto& a : arguments) ligne += L" " + argumentCite(large(a));
  STARTUPINFOW demarrage{};
  demarrage.cb = sizeof demarrage;
  demarrage.dwFlags = STARTF_USESTDHANDLES;
  demarrage.hStdOutput = ecriture;
  demarrage.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  demarrage.hStdInput = nullptr;
  PROCESS_INFORMATION infos{};
  // Sous Wine très chargé, un lancement rend parfois ERROR_INTERNAL_ERROR (vu en CI, une fois sur
  // quelques centaines) ; le suivant passe. Un vrai refus (programme absent, accès) est rendu.
  BOOL ok = FALSE;
  DWORD e = ERROR_SUCCESS;
  // Five tries at most, with 200 ms after each ERROR_INTERNAL_ERROR: 1 s of pauses at worst.
  for (int essai = 0; essai < 5; ++essai) {
    ok = CreateProcessW(programme.c_str(), ligne.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &demarrage, &infos);
    e = GetLastError();
    if (ok || e != ERROR_INTERNAL_ERROR) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  // The parent's copy has to go, launched or not: while it is open the pipe never breaks, and lire
  // would not see the end.
  CloseHandle(ecriture);
  if (!ok) {
    CloseHandle(lecture);
    return erreur(CodeErreur::Interne, descriptionErreurWindows(e));
  }
  CloseHandle(infos.hThread);
  return std::unique_ptr<ProcessusEnfant>(new ProcessusWindows(infos.hProcess, lecture));
}

}  // namespace korvan::systeme
