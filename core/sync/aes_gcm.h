// AES-256-GCM d'OpenSSL (EVP) aux paramètres de la sauvegarde : clé de 32 octets, vecteur
// d'initialisation de 12 octets, aucune donnée additionnelle, étiquette de 16 octets placée
// après le chiffré. Fonctions pures : sûres entre fils.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "core/commun/resultat.h"

namespace korvan {

inline constexpr std::size_t kOctetsCleAes = 32;
inline constexpr std::size_t kOctetsIvGcm = 12;
inline constexpr std::size_t kOctetsEtiquetteGcm = 16;

// Chiffré suivi de l'étiquette. Erreur (Invalide) : clé ou vecteur de mauvaise taille ;
// (Interne) : échec d'OpenSSL.
Resultat<std::vector<std::uint8_t>> chiffrerAes256Gcm(std::span<const std::uint8_t> cle,
                                                      std::span<const std::uint8_t> iv,
                                                      std::span<const std::uint8_t> clair);

// Vérifie l'étiquette (les 16 derniers octets) et rend le clair ; rien n'est rendu d'un
// message dont l'étiquette ne correspond pas. Erreur (Invalide) : tailles, étiquette fausse.
Resultat<std::vector<std::uint8_t>> dechiffrerAes256Gcm(std::span<const std::uint8_t> cle,
                                                        std::span<const std::uint8_t> iv,
                                                        std::span<const std::uint8_t> chiffreEtEtiquette);

}  // namespace korvan
