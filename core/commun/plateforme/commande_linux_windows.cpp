/*
 * Runs a Linux command from a Windows executable under Wine and brings its result back through
 * temporary files. One random base name is used in two forms: the Unix path goes into the shell
 * script, the Windows path is polled and read here. When the Wine function is absent, nothing is
 * launched and the code stays -1.
 */
#include <windows.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

#include "core/commun/aleatoire.h"
#include "core/commun/hex.h"
#include "core/commun/plateforme/commande_linux.h"
#include "core/commun/plateforme/systeme.h"

namespace korvan::essai {
namespace {

// Fonction propre à Wine (kernel32) : chemin Unix d'un chemin Windows. Absente sous Windows.
using VersUnix = char*(__cdecl*)(const wchar_t*);

VersUnix versUnix() {
  // Looked up once, on the first call; the null result is kept too.
  static const auto f = reinterpret_cast<VersUnix>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  return f;
}

std::string lireFichier(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), {}};
}

std::wstring large(const std::string& utf8) {
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring w(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), w.data(), n);
  return w;
}

}  // namespace

std::string cheminPourLinux(const std::filesystem::path& chemin) {
  const auto f = versUnix();
  if (f == nullptr) return systeme::cheminUtf8(chemin);
  char* unix = f(std::filesystem::absolute(chemin).c_str());
  if (unix == nullptr) return systeme::cheminUtf8(chemin);
  std::string r(unix);
  // The returned string lives on the process heap, so it is copied and then released with
  // HeapFree.
  HeapFree(GetProcessHeap(), 0, unix);
  return r;
}

// Wine ne sait pas attendre un programme Linux : la fin se lit à l'apparition du fichier de
// sortie, renommé par l'interpréteur une fois la commande finie.
SortieCommande commandeLinux(const std::string& commande) {
  SortieCommande s;
  if (versUnix() == nullptr) return s;  // vrai Windows : pas d'outils Linux
  const auto base = std::filesystem::temp_directory_path() / ("korvan-outil-" + encoderHex(octetsAleatoires(8)));
  const std::string sortie = cheminPourLinux(base);
  const auto fini = base.string() + ".fin";
  // The mv comes last, so once .fin exists both the output and .code are complete. The parentheses
  // confine an exit to the subshell: with "exit 3", echo still runs and records 3.
  const std::string script = "( " + commande + " ) > '" + sortie + ".part'; echo $? > '" + sortie +
                             ".code'; mv '" + sortie + ".part' '" + sortie + ".fin'";
  std::wstring ligne = L"/bin/sh -c \"";
  for (wchar_t c : large(script)) {
    // An unescaped double quote would close the -c argument early.
    if (c == L'"' || c == L'\\') ligne.push_back(L'\\');
    ligne.push_back(c);
  }
  ligne += L"\"";
  STARTUPINFOW demarrage{};
  demarrage.cb = sizeof demarrage;
  PROCESS_INFORMATION infos{};
  // CreateProcessW may write into the command line, hence the mutable buffer.
  if (!CreateProcessW(nullptr, ligne.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &demarrage, &infos)) return s;
  CloseHandle(infos.hThread);
  CloseHandle(infos.hProcess);
  const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  std::error_code ec;
  while (!std::filesystem::exists(fini, ec)) {
    // After 120 seconds the result is returned with its defaults, code -1 and empty text.
    if (std::chrono::steady_clock::now() > limite) return s;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  s.texte = lireFichier(fini);
  const std::string code = lireFichier(base.string() + ".code");
  // atoi stops at the newline left by echo, so "3\n" gives 3.
  s.code = code.empty() ? -1 : std::atoi(code.c_str());
  std::filesystem::remove(fini, ec);
  std::filesystem::remove(base.string() + ".code", ec);
  return s;
}

}  // namespace korvan::essai
