// Commandes du pont pour le réseau local côté Propriétaire : les six commandes du serveur,
// seules à le piloter, gardées par la session (ouverte, droit de gérer l'équipe) et menées par le contrôleur du
// cœur. La page ne tire jamais la file : `tirer_mutations_wifi` exécute un cycle du cœur, seul
// consommateur de la file. L'instantané est toujours construit par le cœur depuis la base ;
// un `snapshotJson` envoyé par la page est ignoré.
#pragma once

namespace korvan {

class BaseDonnees;
class ControleurEquipe;
class Session;
class TableCommandes;
class WifiRuntime;

// Enregistre les six commandes du serveur (demarrer, arreter, etat, maj_snapshot, tirer,
// revoquer), gardées, et `adresse_reseau_local` (ouverte : l'adresse annoncée, {ip}). Tout doit
// survivre à la table. Les écritures du poste n'ont rien à déclarer ici : le contrôleur suit
// les écritures validées de la base et lance lui-même un cycle après chacune.
void enregistrerCommandesReseauEquipe(TableCommandes& table, ControleurEquipe& controleur, WifiRuntime& runtime,
                                      BaseDonnees& base, const Session& session);

}  // namespace korvan
