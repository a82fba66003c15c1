/*
 * Turns a Windows error number into a French phrase through a single switch. Win32 and Winsock
 * codes are handled together, so values from GetLastError and WSAGetLastError can both be passed.
 * Codes that mean the same to the user share a phrase. winsock2.h has to precede windows.h, which
 * could otherwise pull in the older winsock.h and its conflicting declarations.
 */
#include <winsock2.h>
#include <windows.h>

#include <string>

#include "core/commun/erreur_systeme.h"

namespace korvan {
namespace {
// ERROR_DISK_QUOTA_EXCEEDED, absent des en-têtes de mingw-w64.
constexpr unsigned long kQuotaDisqueDepasse = 1295;
}  // namespace

// Les mêmes phrases que pour errno : l'utilisateur lit le même message sur les deux systèmes.
std::string descriptionErreurWindows(unsigned long code) {
  switch (code) {
    // Zero means that no error was recorded, so it gets a phrase instead of a number.
    case ERROR_SUCCESS: return "aucune erreur signalée";
    case ERROR_ACCESS_DENIED: return "accès refusé";
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return "fichier ou dossier introuvable";
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return "le fichier existe déjà";
    case ERROR_DIRECTORY: return "un élément du chemin n'est pas un dossier";
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return "disque plein";
    case kQuotaDisqueDepasse: return "quota de disque dépassé";
    case ERROR_WRITE_PROTECT: return "support en lecture seule";
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return "fichier ouvert par un autre programme";
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_BUFFER_OVERFLOW: return "nom de fichier trop long";
    case ERROR_TOO_MANY_OPEN_FILES: return "trop de fichiers ouverts";
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: return "mémoire insuffisante";
    case ERROR_INVALID_PARAMETER:
    case ERROR_INVALID_NAME: return "paramètre invalide";
    // Winsock codes start at 10000, so they cannot clash with the Win32 cases above; WSAEADDRINUSE
    // is 10048, for instance.
    case WSAEADDRINUSE: return "adresse ou port déjà utilisé";
    case WSAEADDRNOTAVAIL: return "adresse indisponible sur ce poste";
    case WSAECONNREFUSED: return "connexion refusée";
    case WSAECONNRESET:
    case WSAECONNABORTED: return "connexion interrompue par l'autre poste";
    case WSAETIMEDOUT: return "délai dépassé";
    case WSAENETUNREACH: return "réseau inaccessible";
    case WSAEHOSTUNREACH: return "poste inaccessible";
    case WSAENOTCONN: return "socket non connecté";
    case WSAEWOULDBLOCK: return "ressource momentanément indisponible";
    case WSAEINTR: return "opération interrompue";
    case WSAEMFILE: return "trop de fichiers ouverts";
    case WSAEACCES: return "accès refusé";
    // The number is kept for unlisted codes so that it can still be looked up: 99999 gives "erreur
    // système n° 99999".
    default: return "erreur système n° " + std::to_string(code);
  }
}

}  // namespace korvan
