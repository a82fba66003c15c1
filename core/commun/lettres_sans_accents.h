// Lettres « sans accents » comme l'interface les lit (sansAccents : décomposition NFD, marques
// U+0300–U+036F retirées, minuscules) pour les règles qui ne regardent que les lettres a–z d'un
// texte (le mot « livré » d'un statut). La table vient du moteur JavaScript lui-même
// (outils/generer_lettres_sans_accents.mjs). Données constantes, fonctions pures : sûres entre fils.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace korvan {

// Le texte réduit à ses lettres a–z : chaque caractère qui devient une lettre a–z une fois sans
// accents et en minuscules la donne ; les marques U+0300–U+036F disparaissent ; tout autre
// caractère (chiffre, espace, ponctuation, autre écriture, octet UTF-8 invalide) devient
// `kHorsLettre`. Sur ce texte, une recherche de mot donne ce que donnerait une expression
// [a-z] sur sansAccents(texte).
inline constexpr char kHorsLettre = '#';
std::string lettresSansAccents(std::string_view texte);

namespace detail {
struct LettreSansAccent {
  char32_t point;
  char lettre;
};
// Triée par point de code ; seuls les caractères non ASCII y sont.
extern const LettreSansAccent kLettresSansAccents[];
extern const std::size_t kNombreLettresSansAccents;
}  // namespace detail

}  // namespace korvan
