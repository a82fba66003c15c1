// Fichier de sauvegarde chiffrée : chiffrement de la charge utile (PBKDF2-HMAC-SHA-256 puis
// AES-256-GCM), écriture du fichier JSON et lecture d'un fichier venu de l'extérieur.
//
// Le fichier est un objet JSON aux membres dans cet ordre : version, algorithme, kdf,
// iterations, sel, iv, donnees ; indenté de deux espaces, chaque octet des trois tableaux sur sa
// ligne, comme le rend JSON.stringify(valeur, null, 2) (même texte, octet pour octet, sans fin
// de ligne finale) : un outil AES-GCM ordinaire l'ouvre avec la phrase.
//
// Un fichier lu est hostile : taille plafonnée avant toute lecture, lecture en flux (les
// tableaux vont droit en octets, jamais en arbre de nombres), nombre d'itérations borné avant
// toute dérivation, chaque octet vérifié (0 à 255, sans repli silencieux).
//
// Fonctions pures (hors le tirage du sel et du vecteur) : sûres entre fils. Une dérivation
// de 600 000 itérations coûte ≈ 0,15 s : jamais sous un verrou partagé.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/commun/resultat.h"

namespace korvan {

inline constexpr unsigned kIterationsSauvegarde = 600000;
// Au-delà, un fichier forgé ferait tourner la dérivation des minutes : il est refusé.
inline constexpr unsigned kIterationsSauvegardeMax = 10000000;
inline constexpr std::size_t kOctetsSelSauvegarde = 16;
inline constexpr std::size_t kOctetsIvSauvegarde = 12;
// Plafond d'un fichier lu (et du texte reçu par le pont) : un vrai fichier fait ≈ 9 octets par
// octet de charge utile, soit ≈ 28 Mio de données.
inline constexpr std::size_t kTailleFichierSauvegardeMax = 256u * 1024u * 1024u;
inline constexpr std::size_t kLongueurPhraseMin = 6;

namespace message {
inline constexpr std::string_view kPhraseSauvegardeCourte =
    "La phrase de sauvegarde doit contenir au moins 6 caractères.";
inline constexpr std::string_view kSauvegardeInvalide =
    "Phrase secrète incorrecte ou fichier de sauvegarde invalide.";
}  // namespace message

struct FichierSauvegarde {
  unsigned iterations = kIterationsSauvegarde;
  std::array<std::uint8_t, kOctetsSelSauvegarde> sel{};
  std::array<std::uint8_t, kOctetsIvSauvegarde> iv{};
  std::vector<std::uint8_t> donnees;  // chiffré puis étiquette de 16 octets
};

// Au moins 6 caractères comptés comme le navigateur (unités UTF-16), jamais en octets.
bool estPhraseSauvegardeValide(std::string_view phrase) noexcept;

// Tire un sel et un vecteur neufs, dérive la clé des octets UTF-8 de la phrase telle quelle
// (ni rognée ni normalisée) et chiffre `clair`. Erreur (Invalide) : phrase trop courte, avec
// kPhraseSauvegardeCourte ; nombre d'itérations hors de 1..kIterationsSauvegardeMax.
Resultat<FichierSauvegarde> chiffrerSauvegarde(std::string_view clair, std::string_view phrase,
                                               unsigned iterations = kIterationsSauvegarde);

// Le clair, si la phrase, le sel, le vecteur et l'étiquette concordent. Toute faute :
// kSauvegardeInvalide (Invalide).
Resultat<std::string> dechiffrerSauvegarde(const FichierSauvegarde& fichier, std::string_view phrase);

// Texte du fichier, écrit d'un trait dans un tampon réservé à sa taille exacte.
std::string ecrireFichierSauvegarde(const FichierSauvegarde& fichier);

// Lit un fichier venu de l'extérieur. `iterations` absent ou 0 : 600 000 ; un entier de 1 à
// 10 000 000 est pris tel quel ; toute autre valeur refuse le fichier. `sel` (16 octets), `iv`
// (12) et `donnees` (au moins 16) sont obligatoires, chaque élément un entier de 0 à 255.
// `version`, `algorithme`, `kdf` et les autres membres ne sont pas examinés (mais doivent être
// du JSON valide). Un membre examiné répété prend sa dernière valeur, comme pour JSON.parse ;
// une valeur fautive refuse le fichier même si une autre la suit. Un nombre vaut par sa valeur
// (7, 7.0 et 7e0 sont le même entier). Toute faute : kSauvegardeInvalide (Invalide).
Resultat<FichierSauvegarde> lireFichierSauvegarde(std::string_view texte);

}  // namespace korvan
