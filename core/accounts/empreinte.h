// Empreintes des secrets d'un compte : sel aléatoire, dérivation PBKDF2-HMAC-SHA-256
// (600 000 itérations, 256 bits) et vérification d'un PIN. L'hexadécimal et la comparaison
// en temps constant sont ceux de core/commun (hex.h, secret.h).
// Aucun secret n'est jamais stocké ni journalisé : seuls le sel et les empreintes le sont.
//
// Fonctions pures (hors selAleatoire, qui lit la source sûre du système) : sûres depuis
// n'importe quel fil. Une dérivation coûte ≈ 0,15 s : l'appeler sans tenir de verrou partagé.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/commun/resultat.h"

namespace korvan {

struct Compte;

// Paramètres fixés pour tout le système, jamais stockés avec le compte.
inline constexpr unsigned kIterationsPbkdf2 = 600000;
inline constexpr std::size_t kOctetsEmpreinte = 32;  // 256 bits → 64 caractères
inline constexpr std::size_t kOctetsSel = 16;        // → 32 caractères

// 16 octets de la source sûre du système, en 32 caractères hexadécimaux.
std::string selAleatoire();

// PBKDF2-HMAC-SHA-256 brut (octets du secret, octets du sel) → `longueur` octets.
Resultat<std::vector<std::uint8_t>> pbkdf2Sha256(std::string_view secret, std::span<const std::uint8_t> sel,
                                                 unsigned iterations, std::size_t longueur);

// Empreinte d'un secret : PBKDF2 sur les octets UTF-8 du texte tel quel (ni rognage ni
// normalisation), avec pour sel les OCTETS que decoderHex donne de `selHex` (pas son texte),
// 256 bits rendus en 64 caractères hexadécimaux. Erreur : sel illisible ou échec d'OpenSSL.
Resultat<std::string> deriverEmpreinte(std::string_view secret, std::string_view selHex,
                                       unsigned iterations = kIterationsPbkdf2);

// Vrai quand l'empreinte du PIN avec le sel du compte égale `pin_hash_hex`. Un sel illisible
// ou une empreinte stockée vide ne valide jamais rien.
bool verifierPin(const Compte& compte, std::string_view pin);

// Exactement six caractères, chacun un chiffre ASCII de 0 à 9 (les zéros de tête comptent).
bool estPinValide(std::string_view pin);

// Au moins 6 unités UTF-16 (« é » compte pour une, un emoji pour deux) ; aucune autre règle.
bool estMotDePasseValide(std::string_view motDePasse);

}  // namespace korvan
