/*
 * Maps errno values to fixed French sentences through a single switch, with the bare number as a
 * last resort.
 */
#include "core/commun/erreur_systeme.h"

#include <cerrno>

namespace korvan {

// Takes the number as a parameter instead of reading errno, so the caller must save errno before
// another call changes it. Codes that call for the same message share a case, such as EACCES and
// EPERM. A code added here must differ in value from the others on every platform built, since
// duplicate case labels do not compile.
std::string descriptionErreurSysteme(int numero) {
  switch (numero) {
    case 0: return "aucune erreur signalée";
    case EACCES:
    case EPERM: return "accès refusé";
    case ENOENT: return "fichier ou dossier introuvable";
    case EEXIST: return "le fichier existe déjà";
    case ENOTDIR: return "un élément du chemin n'est pas un dossier";
    case EISDIR: return "le chemin désigne un dossier";
    case ENOSPC: return "disque plein";
#ifdef EDQUOT  // absent de la bibliothèque C de Windows
    case EDQUOT: return "quota de disque dépassé";
#endif
    case EROFS: return "support en lecture seule";
    case EIO: return "erreur d'entrée-sortie du disque";
    case ENAMETOOLONG: return "nom de fichier trop long";
    case EMFILE:
    case ENFILE: return "trop de fichiers ouverts";
    case ENOMEM: return "mémoire insuffisante";
    case EAGAIN: return "ressource momentanément indisponible";
    case EBUSY: return "ressource occupée";
    case EINTR: return "opération interrompue";
    case EINVAL: return "paramètre invalide";
    case EADDRINUSE: return "adresse ou port déjà utilisé";
    case EADDRNOTAVAIL: return "adresse indisponible sur ce poste";
    case ECONNREFUSED: return "connexion refusée";
    case ECONNRESET: return "connexion interrompue par l'autre poste";
    case EPIPE: return "connexion fermée par l'autre poste";
    case ETIMEDOUT: return "délai dépassé";
    case ENETUNREACH: return "réseau inaccessible";
    case EHOSTUNREACH: return "poste inaccessible";
    case ENOTCONN: return "socket non connecté";
    // Keeps the number so that an unlisted code can still be identified: 9999 gives « erreur
    // système n° 9999 ».
    default: return "erreur système n° " + std::to_string(numero);
  }
}

}  // namespace korvan
