// Deux règles lues sur les fiches par l'accueil : la ligne de stock à racheter, la commande
// livrée. Même règle en TypeScript (ui/src/shared/modules/alertes-fiches.ts), tenue égale par
// modules/vecteurs-accueil.json. Fonctions pures : sûres entre fils.
#pragma once

#include <string>
#include <string_view>

#include "core/commun/json.h"

namespace korvan {

// Texte d'une valeur stockée comme l'interface la montre : vide pour null ou absente, le texte
// tel quel, true/false, les nombres en chiffres, le JSON compact d'une liste ou d'un objet.
std::string texteStocke(const Json& valeur);

// Stock bas : `stock_actuel` au plus `seuil_alerte`. Un seuil absent, null ou fait de blancs ne
// déclenche rien ; un stock absent compte 0.
bool estStockBas(const Json& fiche);

// Commande livrée : le texte de son statut, sans accents ni casse, contient le mot « livre »,
// « livree », « livres » ou « livrees » (« Livré & Soldé », « Livrée »), pas « à livrer ».
bool estLivreeStatut(std::string_view texteStatut);
bool estLivree(const Json& fiche);

}  // namespace korvan
