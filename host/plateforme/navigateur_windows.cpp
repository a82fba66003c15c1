/*
 * Opens the application's address in an Edge application window, or in the default browser when
 * Edge is not found or does not start. Edge is located through the registry, its arguments are
 * joined into one quoted UTF-16 command line, and the process is started without waiting for it.
 * An Edge failure is kept aside and reported only if the default browser fails too.
 */
#include <windows.h>

#include <optional>
#include <string>

#include "core/commun/erreur_systeme.h"
#include "core/commun/plateforme/systeme.h"
#include "host/plateforme/navigateur.h"

namespace korvan {
namespace {

std::wstring large(const std::string& utf8) {
  if (utf8.empty()) return {};
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring w(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), w.data(), n);
  return w;
}

// msedge.exe d'après App Paths (installation pour la machine, puis pour l'utilisateur).
std::optional<std::wstring> cheminEdge() {
  constexpr const wchar_t* kCle = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\msedge.exe";
  for (HKEY racine : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
    wchar_t valeur[MAX_PATH * 2];
    // RegGetValueW takes this size in bytes, not characters. A value too long for the buffer
    // fails, and the next root is tried.
    DWORD taille = sizeof valeur;
    if (RegGetValueW(racine, kCle, nullptr, RRF_RT_REG_SZ, nullptr, valeur, &taille) != ERROR_SUCCESS) continue;
    std::wstring chemin(valeur);
    // The registered path may be wrapped in quotes, which are not part of the file name that the
    // calls below need.
    if (chemin.size() >= 2 && chemin.front() == L'"' && chemin.back() == L'"') chemin = chemin.substr(1, chemin.size() - 2);
    const DWORD attributs = GetFileAttributesW(chemin.c_str());
    // An entry whose file is gone, or that names a folder, is passed over so the user's key still
    // gets its chance.
    if (attributs != INVALID_FILE_ATTRIBUTES && !(attributs & FILE_ATTRIBUTE_DIRECTORY)) return chemin;
  }
  return std::nullopt;
}

// Un argument entre guillemets selon la règle de CommandLineToArgvW : les barres obliques
// inverses ne doublent que devant un guillemet (un dossier « Hélène Dupont\ » reste entier).
void ajouterArgument(std::wstring& ligne, const std::wstring& argument) {
  ligne += L" \"";
  std::size_t barres = 0;
  for (wchar_t c : argument) {
    if (c == L'\\') {
      ++barres;
      continue;
    }
    // Before a quote, n backslashes become 2n+1: the pairs read back as n, and the odd one escapes
    // the quote. One backslash and a quote are thus written as three backslashes and a quote.
    if (c == L'"') barres = barres * 2 + 1;
    ligne.append(barres, L'\\');
    barres = 0;
    ligne += c;
  }
  ligne.append(barres * 2, L'\\');
  ligne += L'"';
}

Resultat<void> lancerEdge(const std::wstring& programme, const DemandeFenetreNavigateur& demande) {
  std::wstring ligne;
  ajouterArgument(ligne, programme);
  // Removes the space ajouterArgument puts before each argument, so the line starts with the
  // quoted program.
  ligne.erase(0, 1);
  for (const auto& a : argumentsEdge(demande)) ajouterArgument(ligne, large(a));
  STARTUPINFOW demarrage{};
  demarrage.cb = sizeof demarrage;
  PROCESS_INFORMATION processus{};
  // CreateProcessW may write into the command line, hence the mutable buffer from data().
  if (!CreateProcessW(programme.c_str(), ligne.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &demarrage, &processus))
    return erreur(CodeErreur::Interne, descriptionErreurWindows(GetLastError()));
  // Closing these handles does not end Edge; it only releases this process's references to it.
  CloseHandle(processus.hThread);
  CloseHandle(processus.hProcess);
  return {};
}

}  // namespace

Resultat<std::string> ouvrirFenetreNavigateur(const Plateforme& plateforme, const DemandeFenetreNavigateur& demande) {
  std::string echecEdge;
  if (auto edge = cheminEdge()) {
    std::error_code ec;
    std::filesystem::create_directories(demande.dossierProfil, ec);
    auto lance = lancerEdge(*edge, demande);
    if (lance) return std::string("Microsoft Edge");
    echecEdge = "Microsoft Edge n'a pas démarré (" + lance.message() + ") ; ";
  }
  auto ouvert = plateforme.ouvrirAvecProgrammeParDefaut(demande.adresse);
  if (!ouvert)
    return erreur(CodeErreur::Interne, echecEdge + "aucun navigateur n'a pu s'ouvrir : " + ouvert.message());
  return std::string("navigateur par défaut");
}

}  // namespace korvan
