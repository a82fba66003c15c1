#include <windows.h>
#include <bcrypt.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

#include "core/commun/aleatoire.h"
#include "core/commun/erreur_systeme.h"
#include "core/commun/hex.h"
#include "core/commun/plateforme/systeme.h"

namespace korvan::systeme {

void remplirAleatoire(void* tampon, std::size_t n) {
  auto* octets = static_cast<UCHAR*>(tampon);
  while (n > 0) {
    const ULONG morceau = n > 0x10000000 ? 0x10000000UL : static_cast<ULONG>(n);
    if (!BCRYPT_SUCCESS(BCryptGenRandom(nullptr, octets, morceau, BCRYPT_USE_SYSTEM_PREFERRED_RNG))) {
      std::fputs("Source aléatoire du système indisponible\n", stderr);
      std::abort();
    }
    octets += morceau;
    n -= morceau;
  }
}

Resultat<PoigneeVerrou> prendreVerrou(const std::filesystem::path& chemin) {
  // Partage ouvert (lecture, écriture, suppression) : seul le verrou décide qui tient la base.
  HANDLE h = CreateFileW(chemin.c_str(), GENERIC_READ | GENERIC_WRITE,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return erreur(CodeErreur::Interne, descriptionErreurWindows(GetLastError()));
  OVERLAPPED o{};
  if (!LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &o)) {
    const DWORD e = GetLastError();
    CloseHandle(h);
    if (e == ERROR_LOCK_VIOLATION || e == ERROR_IO_PENDING) return erreur(CodeErreur::Conflit, "verrou déjà pris");
    return erreur(CodeErreur::Interne, descriptionErreurWindows(e));
  }
  return reinterpret_cast<PoigneeVerrou>(h);
}

void fermerVerrou(PoigneeVerrou poignee) {
  if (poignee >= 0) CloseHandle(reinterpret_cast<HANDLE>(poignee));  // la fermeture libère le verrou
}

namespace {

// Dossier privé du processus sous %TEMP%, supprimé à la sortie normale ; les fichiers
// ouverts (polices) tombent avec lui au prochain nettoyage du dossier temporaire sinon.
std::filesystem::path dossierPrive() {
  static std::once_flag une;
  static std::filesystem::path dossier;
  std::call_once(une, [] {
    std::error_code ec;
    const auto base = std::filesystem::temp_directory_path(ec);
    dossier = base / ("korvan-" + encoderHex(octetsAleatoires(8)));
    std::filesystem::create_directories(dossier, ec);
    std::atexit([] {
      std::error_code e;
      std::filesystem::remove_all(dossier, e);
    });
  });
  return dossier;
}

}  // namespace

Resultat<std::string> fichierLectureSeule(const char* nom, std::span<const unsigned char> octets) {
  // Un préfixe tiré au hasard : deux moteurs de texte (poste, appareils) écrivent chacun les
  // mêmes faces, sous le même nom.
  const auto chemin = dossierPrive() / (encoderHex(octetsAleatoires(8)) + "-" + nom);
  HANDLE h = CreateFileW(chemin.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return erreur(CodeErreur::Interne, descriptionErreurWindows(GetLastError()));
  std::size_t ecrits = 0;
  while (ecrits < octets.size()) {
    DWORD n = 0;
    const DWORD voulu = static_cast<DWORD>(std::min<std::size_t>(octets.size() - ecrits, 1u << 20));
    if (!WriteFile(h, octets.data() + ecrits, voulu, &n, nullptr)) {
      const DWORD e = GetLastError();
      CloseHandle(h);
      return erreur(CodeErreur::Interne, descriptionErreurWindows(e));
    }
    ecrits += n;
  }
  CloseHandle(h);
  return cheminUtf8(chemin);
}

Resultat<void> ecrireFichierNeuf(const std::filesystem::path& chemin, std::string_view octets) {
  // CREATE_NEW : jamais un fichier existant ; FILE_FLAG_OPEN_REPARSE_POINT : un lien n'est pas suivi.
  HANDLE h = CreateFileW(chemin.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                         FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) return erreur(CodeErreur::Interne, descriptionErreurWindows(GetLastError()));
  std::size_t ecrits = 0;
  DWORD code = 0;
  while (ecrits < octets.size()) {
    DWORD n = 0;
    const DWORD voulu = static_cast<DWORD>(std::min<std::size_t>(octets.size() - ecrits, 1u << 24));
    if (!WriteFile(h, octets.data() + ecrits, voulu, &n, nullptr)) {
      code = GetLastError();
      break;
    }
    ecrits += n;
  }
  CloseHandle(h);
  if (code != 0) {
    DeleteFileW(chemin.c_str());
    return erreur(CodeErreur::Interne, descriptionErreurWindows(code));
  }
  return {};
}

Resultat<void> remplacerFichier(const std::filesystem::path& source, const std::filesystem::path& cible) {
  // Les données d'abord sur le disque, puis le remplacement, lui aussi écrit avant le retour.
  HANDLE h = CreateFileW(source.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return erreur(CodeErreur::Interne, descriptionErreurWindows(GetLastError()));
  const BOOL vide = FlushFileBuffers(h);
  const DWORD eVide = GetLastError();
  CloseHandle(h);
  if (!vide) return erreur(CodeErreur::Interne, descriptionErreurWindows(eVide));
  if (!MoveFileExW(source.c_str(), cible.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    DWORD e = GetLastError();
    // Une cible ouverte par un autre programme (sans partage de suppression) se refuse en « accès
    // refusé » : on le distingue d'un vrai refus de droits en demandant l'accès de suppression.
    if (e == ERROR_ACCESS_DENIED) {
      HANDLE c = CreateFileW(cible.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
      if (c == INVALID_HANDLE_VALUE) {
        if (GetLastError() == ERROR_SHARING_VIOLATION) e = ERROR_SHARING_VIOLATION;
      } else {
        CloseHandle(c);
      }
    }
    return erreur(CodeErreur::Interne, descriptionErreurWindows(e));
  }
  return {};
}

bool tempsLocal(std::time_t t, std::tm& sortie) { return localtime_s(&sortie, &t) == 0; }

void fixerFuseau(const std::optional<std::string>& tz) {
  _putenv_s("TZ", tz ? tz->c_str() : "");
  _tzset();
}

std::filesystem::path cheminProgramme() {
  std::wstring tampon(32768, L'\0');
  const DWORD n = GetModuleFileNameW(nullptr, tampon.data(), static_cast<DWORD>(tampon.size()));
  tampon.resize(n);
  return std::filesystem::path(tampon);
}

}  // namespace korvan::systeme
