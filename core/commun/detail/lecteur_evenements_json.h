// Lecteur JSON strict (RFC 8259) en flux, sans récursion, qui rend ses événements à un
// récepteur de la forme nlohmann::json_sax. Sa mémoire ne dépend que de la profondeur et du
// plus long texte ou nombre lu : le lecteur de nlohmann, lui, garde en tampon chaque caractère
// de structure depuis le dernier littéral, soit un octet par octet lu pour un fichier fait de
// tableaux vides. Nombres : entier positif tenant en 64 bits → non signé, entier négatif tenant
// en 64 bits → signé, sinon flottant (un flottant infini refuse le texte). Fonction pure.
#pragma once

#include <cstddef>
#include <string_view>

#include "core/commun/json.h"

namespace korvan::detail {

// Vrai si tout le texte est une valeur JSON et que le récepteur a tout accepté ; en cas de
// faute de syntaxe, parse_error est appelé avec la position. Quand `position` est donné, il
// tient pendant chaque appel du récepteur le décalage qui suit le dernier caractère lu : juste
// après « { » ou « [ » dans start_*, juste après « } » ou « ] » dans end_* (ce qui permet de
// relever la tranche du texte qu'occupe une valeur sans la construire).
bool lireEvenementsJson(std::string_view texte, nlohmann::json_sax<Json>& recepteur, std::size_t* position = nullptr);

}  // namespace korvan::detail
