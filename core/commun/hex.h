// Hexadécimal du projet, une seule fois : sels, empreintes, jetons, condensés du journal,
// UUID et noms temporaires l'écrivent tous en minuscules, poids fort d'abord.
// Fonctions pures, sûres entre fils.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace korvan {

// Chaque octet en deux chiffres hexadécimaux minuscules, concaténés sans séparateur.
std::string encoderHex(std::span<const std::uint8_t> octets);
std::string encoderHex(std::string_view octets);
void ajouterHex(std::string& sortie, std::span<const std::uint8_t> octets);

// Valeur d'un chiffre hexadécimal (minuscule ou majuscule), -1 pour tout autre caractère.
int valeurHex(char c) noexcept;

// Un octet par paire de caractères (minuscules ou majuscules). nullopt sur une longueur impaire
// ou un caractère non hexadécimal : un sel illisible ne doit jamais être pris pour un autre.
std::optional<std::vector<std::uint8_t>> decoderHex(std::string_view texte);

}  // namespace korvan
