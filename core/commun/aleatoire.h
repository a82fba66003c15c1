// Source aléatoire sûre du système (couture de plate-forme) et identifiants UUID version 4.
// Sûr entre fils.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace korvan {

// Octets de la source sûre du système ; ne renvoie jamais d'octets prévisibles : en cas
// d'échec persistant du noyau, le processus s'arrête plutôt que de continuer sans hasard.
std::vector<std::uint8_t> octetsAleatoires(std::size_t n);
void remplirAleatoire(void* tampon, std::size_t n);

// UUID version 4 en minuscules avec tirets (36 caractères).
std::string uuidV4();

}  // namespace korvan
