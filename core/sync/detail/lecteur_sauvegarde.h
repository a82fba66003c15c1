// Lecture en flux du texte d'un fichier de sauvegarde, sur le lecteur JSON strict des
// événements (RFC 8259, sans récursion) : seul ce que la sauvegarde examine est gardé. Les
// tableaux `sel`, `iv` et `donnees` vont droit en octets ; les autres membres sont vérifiés puis
// oubliés. Coût linéaire, aucune allocation par nombre, profondeur bornée (64, racine comprise).
// Fonction pure : sûre entre fils.
#pragma once

#include <optional>
#include <string_view>

#include "core/sync/fichier_sauvegarde.h"

namespace korvan::detail {

// Rien si le texte n'est pas du JSON, si la racine n'est pas un objet, ou s'il manque ou
// fausse l'un des membres examinés (règles de lireFichierSauvegarde).
std::optional<FichierSauvegarde> lireSauvegardeEnFlux(std::string_view texte);

}  // namespace korvan::detail
