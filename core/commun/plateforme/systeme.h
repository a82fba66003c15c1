// Couture de plate-forme du cœur : les seuls appels au système qui diffèrent entre Linux et
// Windows (source aléatoire, verrou exclusif d'un fichier, fichier de police lisible par
// fontconfig, remplacement atomique d'un fichier). Deux implémentations : systeme_posix.cpp
// et systeme_windows.cpp ; la construction choisit. Chemins : std::filesystem::path partout,
// convertis en UTF-8 par cheminUtf8() pour les bibliothèques C (SQLite, fontconfig).
// Sûr entre fils.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/commun/resultat.h"

namespace korvan::systeme {

// Octets de la source sûre du système ; en cas d'échec persistant, le processus s'arrête
// plutôt que de continuer sans hasard.
void remplirAleatoire(void* tampon, std::size_t n);

// Verrou exclusif sur un fichier (créé au besoin), libéré par fermerVerrou() ou à la mort
// du processus. Erreurs : Conflit (déjà pris, même par ce processus) ou Interne (texte français).
using PoigneeVerrou = std::intptr_t;
Resultat<PoigneeVerrou> prendreVerrou(const std::filesystem::path& chemin);
void fermerVerrou(PoigneeVerrou poignee);

// Chemin d'un fichier qui contient `octets`, lisible jusqu'à la fin du processus (polices des
// documents) : fichier anonyme en mémoire sous Linux, fichier temporaire privé sous Windows.
Resultat<std::string> fichierLectureSeule(const char* nom, std::span<const unsigned char> octets);

// Crée `chemin` (il ne doit pas exister ; un lien symbolique n'est jamais suivi) et y écrit
// `octets` ; en cas d'échec, le fichier partiel est supprimé. Erreur : Interne, texte français.
Resultat<void> ecrireFichierNeuf(const std::filesystem::path& chemin, std::string_view octets);

// Remplace `cible` par `source` d'un seul coup (même dossier), données écrites sur le disque
// avant le retour : un lecteur voit l'ancien fichier ou le nouveau, jamais un mélange.
// Erreur : Interne, texte français (fichier ouvert ailleurs, disque plein…).
Resultat<void> remplacerFichier(const std::filesystem::path& source, const std::filesystem::path& cible);

// Date et heure locales de `t` selon le fuseau du processus (localtime_r, localtime_s) ;
// faux si le système refuse l'instant.
bool tempsLocal(std::time_t t, std::tm& sortie);
// Fuseau du processus (variable TZ, forme « WAT-1 ») ; nullopt : celui du système. Essais.
void fixerFuseau(const std::optional<std::string>& tz);

// Chemin de l'exécutable du processus.
std::filesystem::path cheminProgramme();

// Chemin en UTF-8, quel que soit le codage natif (UTF-16 sous Windows).
std::string cheminUtf8(const std::filesystem::path& chemin);
std::filesystem::path cheminDepuisUtf8(std::string_view utf8);

}  // namespace korvan::systeme
