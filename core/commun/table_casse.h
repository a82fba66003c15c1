// Tables de casse produites par outils/generer_minuscules.mjs à partir du moteur JavaScript de
// l'interface, pour que le cœur mette en minuscules exactement comme le navigateur. Données
// constantes : lecture sûre depuis n'importe quel fil. Seul core/commun/texte.cpp les lit.
#pragma once

#include <cstddef>
#include <cstdint>

namespace korvan::detail {

// debut, debut + pas, … jusqu'à fin (inclus) ont pour minuscule c + ecart. Triées, disjointes.
struct PlageMinuscule {
  char32_t debut;
  char32_t fin;
  std::int32_t ecart;
  std::uint8_t pas;
};

// Minuscule de plusieurs points de code (UTF-8), hors de toute plage.
struct ExceptionMinuscule {
  char32_t point;
  const char* minuscule;
};

// Rôle d'un caractère autour d'un Σ : une lettre casée décide, un ignorable est sauté.
enum class ClasseSigma : std::uint8_t { Casse, Ignorable };

struct PlageClasse {
  char32_t debut;
  char32_t fin;
  ClasseSigma classe;
};

extern const PlageMinuscule kPlagesMinuscules[];
extern const std::size_t kNombrePlagesMinuscules;
extern const ExceptionMinuscule kExceptionsMinuscules[];
extern const std::size_t kNombreExceptionsMinuscules;
extern const PlageClasse kClassesSigma[];
extern const std::size_t kNombreClassesSigma;

}  // namespace korvan::detail
