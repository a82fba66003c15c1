// Type JSON unique du projet : les membres gardent l'ordre dans lequel on les a écrits,
// car les fiches sont rendues telles qu'elles ont été enregistrées.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace korvan {

using Json = nlohmann::ordered_json;

// Lecture tolérante : nullopt au lieu d'une exception sur un texte qui n'est pas du JSON.
std::optional<Json> lireJson(std::string_view texte);

// Écriture compacte ; les séquences UTF-8 invalides sont remplacées plutôt que de lever.
std::string ecrireJson(const Json& valeur);

}  // namespace korvan
