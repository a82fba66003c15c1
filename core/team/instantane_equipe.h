// Instantané servi aux appareils des collaborateurs : toute la base utile au travail en
// équipe, en texte JSON, construit depuis le magasin du poste maître.
#pragma once

#include <string>

#include "core/commun/json.h"
#include "core/commun/resultat.h"

namespace korvan {

class BaseDonnees;

struct IdentiteInstantane {
  std::string app_nom;
  std::string app_version;
  std::string identifiant_paquet;
};

// {app_nom, app_version, identifiant_paquet, structure (stockée sur les défauts), comptes (les
// enregistrements entiers : le serveur vérifie les connexions), invitations (chacune avec
// expire_le_ms), tables (les cinq modules sans les fiches de formation), tombstones}.
// Les tables partent en texte tel que stocké : 25 000 fiches ne sont pas relues en objets.
// La structure stockée posée sur les réglages par défaut (les défauts seuls sans rien stocké).
Resultat<Json> structureStockee(BaseDonnees& base);

Resultat<std::string> construireSnapshot(BaseDonnees& base, const IdentiteInstantane& identite);

}  // namespace korvan
