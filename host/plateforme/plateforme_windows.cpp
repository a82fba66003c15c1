/*
 * Gives callers a UTF-8 view of the wide-character Windows calls for the environment, the
 * temporary directory and the default program. One stateless object, built on first use, serves
 * all callers.
 */
#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "core/commun/erreur_systeme.h"
#include "host/plateforme/plateforme.h"

namespace korvan {
namespace {

std::wstring large(std::string_view utf8) {
  if (utf8.empty()) return {};
  // The first call only measures and the second fills. An explicit length is passed, so n counts
  // no terminator; a length of 0 makes the call fail, hence the early return for empty text.
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring w(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), w.data(), n);
  return w;
}

std::string etroit(std::wstring_view w) {
  if (w.empty()) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
  std::string s(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), s.data(), n, nullptr, nullptr);
  return s;
}

class PlateformeWindows final : public Plateforme {
 public:
  // Variables lues en UTF-16 puis rendues en UTF-8 (un profil « Hélène » reste lisible).
  std::optional<std::string> variable(std::string_view nom) const override {
    const std::wstring n = large(nom);
    const DWORD taille = GetEnvironmentVariableW(n.c_str(), nullptr, 0);
    // With no buffer the call returns the size including the terminator: 0 means absent and 1
    // means empty, and both give nullopt.
    if (taille <= 1) return std::nullopt;
    std::wstring v(taille, L'\0');
    const DWORD lus = GetEnvironmentVariableW(n.c_str(), v.data(), taille);
    // On success the count excludes the terminator: "ab" gives taille 3, then lus 2. A count of
    // taille or more means the variable grew between the two calls.
    if (lus == 0 || lus >= taille) return std::nullopt;
    v.resize(lus);
    return etroit(v);
  }

  std::filesystem::path dossierTemporaire() const override {
    std::error_code ec;
    auto p = std::filesystem::temp_directory_path(ec);
    return ec ? std::filesystem::path(L"C:\\Windows\\Temp") : p;
  }

  // Programme associé au fichier ou navigateur par défaut pour une adresse : jamais par
  // l'interpréteur de commandes.
  Resultat<void> ouvrirAvecProgrammeParDefaut(const std::string& cible) const override {
    const std::wstring w = large(cible);
    const auto rc = reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, L"open", w.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    // ShellExecuteW reports success by a value above 32, not by zero or a valid handle.
    if (rc <= 32) return erreur(CodeErreur::Interne, descriptionErreurWindows(GetLastError()));
    return {};
  }
};

}  // namespace

Plateforme& plateformeSysteme() {
  static PlateformeWindows plateforme;
  return plateforme;
}

}  // namespace korvan
