/*
 * Measures the current process, or a child that it launches and waits for, through Win32 calls.
 * mesurerProcessus builds one UTF-16 command line, starts the clock just before CreateProcessW and
 * stops it once the wait ends, then queries the finished child. A failed launch returns the
 * default result.
 */
#include <windows.h>
#include <psapi.h>

#include <chrono>

#include "core/commun/plateforme/mesure.h"

namespace korvan::systeme {
namespace {

double secondes(const FILETIME& t) {
  // FILETIME holds a 64-bit count in two halves, joined here before dividing: 15000000 units give
  // 1.5 s.
  ULARGE_INTEGER v;
  v.LowPart = t.dwLowDateTime;
  v.HighPart = t.dwHighDateTime;
  return static_cast<double>(v.QuadPart) / 1e7;  // unités de 100 ns
}

std::wstring large(const std::string& utf8) {
  if (utf8.empty()) return {};
  // The first call only returns the length needed; the second fills the buffer.
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring w(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), w.data(), n);
  return w;
}

}  // namespace

long pointeMemoireKio() {
  PROCESS_MEMORY_COUNTERS c{};
  if (!GetProcessMemoryInfo(GetCurrentProcess(), &c, sizeof c)) return 0;
  return static_cast<long>(c.PeakWorkingSetSize / 1024);
}

MesureProcessus mesurerProcessus(const std::vector<std::string>& arguments, bool silencieux) {
  MesureProcessus r;
  std::wstring ligne;
  for (const auto& a : arguments) {
    if (!ligne.empty()) ligne += L' ';
    ligne += L'"' + large(a) + L'"';  // arguments des bancs : sans guillemets ni barre finale
  }
  STARTUPINFOW demarrage{};
  demarrage.cb = sizeof demarrage;
  HANDLE nul = INVALID_HANDLE_VALUE;
  if (silencieux) {
    SECURITY_ATTRIBUTES heritable{sizeof heritable, nullptr, TRUE};
    nul = CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_WRITE, &heritable, OPEN_EXISTING, 0, nullptr);
    // This flag replaces all three standard handles at once, so error and input are passed on
    // explicitly while output goes to NUL.
    demarrage.dwFlags = STARTF_USESTDHANDLES;
    demarrage.hStdOutput = nul;
    demarrage.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    demarrage.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  }
  PROCESS_INFORMATION infos{};
  const auto t0 = std::chrono::steady_clock::now();
  // silencieux also serves as the handle inheritance flag, without which the child could not use
  // the NUL handle.
  const BOOL ok = CreateProcessW(nullptr, ligne.data(), nullptr, nullptr, silencieux, 0, nullptr, nullptr,
                                 &demarrage, &infos);
  // The child has its own inherited copy, so this one can be closed at once.
  if (nul != INVALID_HANDLE_VALUE) CloseHandle(nul);
  if (!ok) return r;
  WaitForSingleObject(infos.hProcess, INFINITE);
  r.mur = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  FILETIME creation, fin, noyau, utilisateur;
  // Times and peak memory remain readable after the exit because the process handle is still open.
  if (GetProcessTimes(infos.hProcess, &creation, &fin, &noyau, &utilisateur))
    r.processeur = secondes(noyau) + secondes(utilisateur);
  PROCESS_MEMORY_COUNTERS c{};
  if (GetProcessMemoryInfo(infos.hProcess, &c, sizeof c)) r.pointeKio = static_cast<long>(c.PeakWorkingSetSize / 1024);
  // Starting at 1 makes a failed query count as a failure.
  DWORD code = 1;
  GetExitCodeProcess(infos.hProcess, &code);
  r.reussi = code == 0;
  CloseHandle(infos.hThread);
  CloseHandle(infos.hProcess);
  return r;
}

}  // namespace korvan::systeme
