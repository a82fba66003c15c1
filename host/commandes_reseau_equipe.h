// Commandes du pont pour le réseau local côté Propriétaire : les six commandes du serveur,
// gardées par la session (ouverte, droit de gérer l'équipe) et menées par le contrôleur du
// cœur. La page ne tire jamais la file : `tirer_mutations_wifi` exécute un cycle du cœur, seul
// consommateur de la file. L'instantané est toujours construit par le cœur depuis la base ;
// un `snapshotJson` envoyé par la page est ignoré.
#pragma once

#include <string>
#include <vector>

namespace korvan {

class BaseDonnees;
class ControleurEquipe;
class Session;
class TableCommandes;
class WifiRuntime;

// Commandes après la réussite desquelles un cycle d'échange part aussitôt : les collaborateurs
// voient les changements du poste sans attendre le minuteur.
const std::vector<std::string>& commandesQuiDeclenchentUnCycle();

// Remplace les six commandes du serveur (demarrer, arreter, etat, maj_snapshot, tirer,
// revoquer) et fait suivre les commandes d'écriture d'un déclenchement du cycle. Tout doit
// survivre à la table.
void enregistrerCommandesReseauEquipe(TableCommandes& table, ControleurEquipe& controleur, WifiRuntime& runtime,
                                      BaseDonnees& base, const Session& session);

}  // namespace korvan
