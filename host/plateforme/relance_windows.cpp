/*
 * Builds one quoted command line from the program path and its arguments, then starts a new
 * process with it and returns without waiting for that process.
 */
#include <windows.h>

#include <string>
#include <vector>

#include "core/commun/plateforme/systeme.h"
#include "host/plateforme/relance.h"

namespace korvan {
namespace {

// Un argument de ligne de commande selon les règles de CommandLineToArgvW.
std::wstring citer(const std::wstring& a) {
  std::wstring r = L"\"";
  std::size_t barres = 0;
  for (const wchar_t c : a) {
    if (c == L'\\') {
      ++barres;
      continue;
    }
    // Backslashes are special only before a quote, so n of them become 2n+1 there: one backslash
    // then a quote yields three backslashes and the quote.
    r.append(c == L'"' ? barres * 2 + 1 : barres, L'\\');
    barres = 0;
    r.push_back(c);
  }
  // The closing quote follows these trailing backslashes, so they are doubled to remain literal.
  r.append(barres * 2, L'\\');
  r.push_back(L'"');
  return r;
}

}  // namespace

Resultat<void> relancerProgramme(const std::vector<std::string>& arguments) {
  const std::wstring programme = systeme::cheminProgramme().wstring();
  std::wstring ligne = citer(programme);
  for (const auto& a : arguments) ligne += L" " + citer(systeme::cheminDepuisUtf8(a).wstring());
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  // CreateProcessW may write into the command line, which is why it receives the mutable buffer of
  // ligne.
  if (!CreateProcessW(programme.c_str(), ligne.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
    return erreur(CodeErreur::Interne, "Redémarrage impossible (erreur Windows " + std::to_string(GetLastError()) + ").");
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return {};
}

}  // namespace korvan
