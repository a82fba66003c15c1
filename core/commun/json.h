// Type JSON unique du projet : les membres gardent l'ordre dans lequel on les a écrits,
// car les fiches sont rendues telles qu'elles ont été enregistrées.
//
// Lecture bornée : tout texte JSON venu du réseau, d'un fichier, du pont ou de la base passe
// par analyserJson / lireJson. Le coût croît linéairement avec le texte (membres ajoutés sans
// recherche, doublons retrouvés par index), la profondeur est limitée : rien de ce qui en
// sort ne peut ensuite être copié, écrit ou libéré par une récursion sans fond.
// Fonctions sans état : sûres entre fils.
#pragma once

#include <cstddef>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/commun/resultat.h"

namespace korvan {

using Json = nlohmann::ordered_json;

struct LimitesJson {
  std::size_t tailleMax = 64u * 1024u * 1024u;  // octets du texte
  std::size_t profondeurMax = 64;               // tableaux et objets imbriqués
  std::size_t membresMax = 10000;               // membres d'un même objet
  std::size_t valeursMax = 0;                   // valeurs construites en tout ; 0 : sans plafond
};

// Limites des corps de requête reçus du réseau (plafond de l'API : 4 Mio).
inline constexpr LimitesJson kLimitesRequete{4u * 1024u * 1024u, 64, 10000};

// Analyse un texte JSON. Échec (CodeErreur::Invalide) : texte qui n'est pas du JSON, ou qui
// dépasse une limite, avec un message français. Un membre répété garde sa première place et
// prend la dernière valeur.
Resultat<Json> analyserJson(std::string_view texte, const LimitesJson& limites = {});

// Lecture sélective d'un grand texte venu de l'extérieur (paquet, sauvegarde) : avant de
// construire chaque valeur, `garder` est consulté avec le chemin qui y mène (clés des objets,
// nullptr pour un élément de tableau) et le genre de la valeur ('{', '[' ou 'v' pour un
// scalaire). Une valeur écartée est vérifiée puis oubliée sans jamais être construite : un
// fichier rempli de tableaux vides ne coûte que son texte. À l'intérieur d'une valeur gardée,
// `garder` est encore consulté pour chaque membre et élément.
using TriJson = std::function<bool(std::span<const std::string* const> chemin, char genre)>;
Resultat<Json> analyserJsonSelectif(std::string_view texte, const LimitesJson& limites, const TriJson& garder);

// Même lecture, sans le message : nullopt au lieu d'une erreur.
std::optional<Json> lireJson(std::string_view texte, const LimitesJson& limites = {});

// Écriture compacte ; les séquences UTF-8 invalides sont remplacées plutôt que de lever.
std::string ecrireJson(const Json& valeur);

// Le membre `nom` d'un objet quand c'est un texte ; sinon (absent, autre type, pas un objet) "".
std::string texteDuMembre(const Json& objet, std::string_view nom);

}  // namespace korvan
