/*
 * Gives a windowed executable somewhere to write: it borrows the parent's console when stdout
 * leads nowhere, and shows a fatal message in a box when stderr does. Both decisions rest on the
 * same handle test.
 */
#include <windows.h>

#include <cstdio>

#include "host/plateforme/console.h"

namespace korvan {
namespace {

bool sortieUtilisable(DWORD quelle) {
  HANDLE h = GetStdHandle(quelle);
  // Without a console or redirection the handle can be null rather than INVALID_HANDLE_VALUE, so
  // both are tested.
  return h != nullptr && h != INVALID_HANDLE_VALUE && GetFileType(h) != FILE_TYPE_UNKNOWN;
}

std::wstring large(const std::string& utf8) {
  if (utf8.empty()) return {};
  // The first call only measures. With an explicit length no terminator is counted, so n is
  // exactly the size of the result.
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring w(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), w.data(), n);
  return w;
}

}  // namespace

void rattacherConsoleParent() {
  if (sortieUtilisable(STD_OUTPUT_HANDLE)) return;  // redirigée (parcours, script) : rien à faire
  // Fails when the parent has no console, as when started from the desktop; the streams are then
  // left as they were.
  if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;
  SetConsoleOutputCP(CP_UTF8);
  (void)std::freopen("CONOUT$", "w", stdout);
  (void)std::freopen("CONOUT$", "w", stderr);
}

void signalerErreurFatale(const std::string& message) {
  if (sortieUtilisable(STD_ERROR_HANDLE)) {
    std::fprintf(stderr, "%s\n", message.c_str());
    std::fflush(stderr);
    return;
  }
  MessageBoxW(nullptr, large(message).c_str(), L"KORVAN Tavelor", MB_OK | MB_ICONERROR);
}

}  // namespace korvan
