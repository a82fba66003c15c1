// Commande `infos_application` : première question que l'interface pose au cœur au démarrage.
#pragma once

#include "host/bridge/table_commandes.h"

namespace korvan {

void enregistrerCommandesApplication(TableCommandes& table);

}  // namespace korvan
