// Jetons de session du serveur du réseau local (comparés par egalTempsConstant, core/commun/secret.h).
// nouveauJetonSession() est sûr entre fils : chaque fil a sa propre clé, le compteur commun
// est atomique.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "host/lan/siphash.h"

namespace korvan {

// 64 chiffres hexadécimaux minuscules : quatre blocs de 16, chacun SipHash-1-3, sous la clé
// de 128 bits tirée de la source sûre du système pour ce fil (sa première moitié croît de un
// à chaque bloc), de trois entiers de 64 bits : l'instant en millisecondes, un compteur de
// processus croissant de un à chaque bloc et l'indice du bloc (0 à 3).
std::string nouveauJetonSession(std::uint64_t maintenant_ms);

// Même calcul avec une clé et un compteur fournis (vérifiable par les tests).
std::string jetonSession(CleSipHash& cle, std::atomic<std::uint64_t>& compteur, std::uint64_t maintenant_ms);

}  // namespace korvan
