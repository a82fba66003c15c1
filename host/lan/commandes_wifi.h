// Les six commandes du pont qui pilotent le serveur du réseau local, telles que le serveur les
// offre, sans garde ni cycle, et `adresse_reseau_local`. Les résultats JSON sont rendus en
// texte (l'interface les relit). Sûres entre fils : le WifiRuntime se protège. Le programme
// remplace les six par celles du contrôleur du cœur (host/commandes_reseau_equipe.h), gardées
// par la session ; celles-ci restent le contrat du serveur que ses essais éprouvent.
#pragma once

#include "host/bridge/table_commandes.h"
#include "host/lan/runtime_wifi.h"

namespace korvan {

// `runtime` doit vivre plus longtemps que la table.
void enregistrerCommandesWifi(TableCommandes& table, WifiRuntime& runtime);

}  // namespace korvan
