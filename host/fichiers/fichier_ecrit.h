// Réponse commune des commandes qui écrivent un fichier dans le dossier de l'application
// (document, titre, sauvegarde, paquet de synchronisation).
#pragma once

#include <string>
#include <string_view>

#include "core/commun/json.h"
#include "core/commun/resultat.h"
#include "host/identite.h"

namespace korvan {

// Le dossier que l'aide d'enregistrement de l'interface tire du nom du produit (accents et
// signes retirés) : pour « KORVAN Tavelor », le nom lui-même.
inline constexpr std::string_view kDossierDocuments = kNomProduit;

// {ok, chemin, message} : écrit, `annonce` suivie de « Fichier enregistré dans : <chemin> » ;
// sinon ok faux, chemin vide et « Échec d'enregistrement Windows : <erreur> ». Un échec
// d'écriture est une réponse, pas une erreur de la commande : l'interface affiche le message.
Json reponseFichierEcrit(const Resultat<std::string>& chemin, std::string_view annonce = {});

}  // namespace korvan
