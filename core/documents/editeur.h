// L'éditeur du logiciel, au nom duquel sont délivrés les titres de formation : nom, slogan,
// numéro d'assistance, signataire, et ses trois images (logo, signature, cachet). Les textes
// doivent rester ceux de ui/src/shared/editeur/editeur.ts (un essai de l'interface les
// compare) ; les images sont les SVG de ce même dossier, rastérisés en PNG à la construction
// (rsvg-convert) et inclus dans l'exécutable : rien n'est lu ni téléchargé à l'exécution.
// Constantes et fonctions sans état : sûres entre fils.
#pragma once

#include <string_view>

namespace korvan {

inline constexpr std::string_view kEditeurNom = "KORVAN";
inline constexpr std::string_view kEditeurSlogan = "L'atelier bien tenu, du premier copeau à la dernière facture.";
inline constexpr std::string_view kEditeurAssistance = "+242 06 512 48 90";
inline constexpr std::string_view kEditeurSignataireTitre = "Le Directeur général";
inline constexpr std::string_view kEditeurSignataireNom = "Firmin Ossébi-Lembé";

// Octets PNG des images de l'éditeur.
std::string_view logoEditeurPng();
std::string_view signatureEditeurPng();
std::string_view cachetEditeurPng();

}  // namespace korvan
