// Index couvrants de l'accueil : les valeurs que lit l'argent de l'atelier (reste dû, statut,
// dates, montants, stock et seuil), posées dans un index d'expressions par table. SQLite lit
// alors ces valeurs dans l'index, sans analyser le JSON de chaque fiche : à 50 000 fiches, une
// lecture d'index au lieu de 50 000 analyses. La requête doit reprendre les expressions mot pour
// mot (colonnesAccueil), sinon SQLite les recalcule sur la fiche. Données constantes : sûr entre fils.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace korvan::detail {

struct IndexAccueil {
  std::string table;
  std::string nom;                       // idx_<table>_argent
  std::vector<std::string> expressions;  // la première : la fiche est de formation (0 ou 1)
};

// Colonnes, dans l'ordre de leurs expressions :
//   commandes : formation, reste_a_payer, nom_client, statut, date_livraison, numero_commande,
//               date_commande, id ;
//   stock     : formation, stock_actuel, type de seuil_alerte, seuil_alerte, id ;
//   caisse    : formation, date_operation, montant_entree, montant_sortie, id.
// L'id, dernier, permet de tenir l'apport de chaque fiche et de le remplacer quand elle change.
// Un nombre se lit nombre ou texte (autre chose : NULL) ; une date, texte ou NULL ; un texte
// affiché, tel qu'il est stocké, true et false en lettres.
const IndexAccueil& indexCommandesAccueil();
const IndexAccueil& indexStockAccueil();
const IndexAccueil& indexCaisseAccueil();

// Les trois, pour la création du schéma.
std::vector<const IndexAccueil*> indexAccueil();

// SELECT des colonnes de l'index, fiches de formation écartées, l'index imposé.
std::string requeteAccueil(const IndexAccueil& index);

// Les mêmes colonnes, formation comprise (en tête), pour la seule fiche d'id ?1 : lue par sa
// clé primaire, une fiche changée se relit sans parcourir l'index.
std::string requeteAccueilParCle(const IndexAccueil& index);

// Index des versions précédentes (sans l'id de chaque fiche), retirés à l'ouverture.
std::vector<std::string> anciensIndexAccueil();

}  // namespace korvan::detail
