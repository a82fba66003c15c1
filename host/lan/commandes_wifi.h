// Les six commandes du pont qui pilotent le serveur du réseau local. Les résultats JSON sont
// rendus en texte (l'interface les relit). Sûres entre fils : le WifiRuntime se protège.
#pragma once

#include "host/bridge/table_commandes.h"
#include "host/lan/runtime_wifi.h"

namespace korvan {

// `runtime` doit vivre plus longtemps que la table.
void enregistrerCommandesWifi(TableCommandes& table, WifiRuntime& runtime);

}  // namespace korvan
