// Commandes du pont pour le paquet de synchronisation et les conflits en attente.
//
// exporter_paquet_sync {} → {ok, chemin, message}. L'hôte écrit « sync-ztr-<ms>.json » dans le
// dossier « KORVAN Tavelor » des documents (comme la sauvegarde). Message : « Paquet de
// synchronisation exporté (incluant N suppression(s)). Fichier enregistré dans : <chemin> » ;
// écriture échouée : ok faux et « Échec d'enregistrement Windows : <erreur> ».
//
// importer_paquet_sync {texte} → {ajoutes, misAJour, supprimes, conflits: [ConflitSync…],
// message}. Paquet refusé : l'erreur « Fichier de synchronisation invalide. », rien d'écrit. Les
// fiches sautées faute d'`id` sont signalées sur la sortie d'erreur.
//
// conflits_sync {} → [ConflitSync…] : la liste en attente ({table, id, local, distant, source}).
// resoudre_conflit_sync {table, id, choix: "local"|"distant"} → {resolu, message, conflits}.
// reporter_conflits_sync {} → {} : la liste en attente est vidée.
//
// Export et import exigent une session ouverte et le droit de gérer l'équipe (l'écran Équipe
// porte les boutons) ; la résolution, le droit d'écrire (elle écrit une fiche) ; la lecture et
// le report, une session ouverte. L'auteur du journal est le compte de la session.
// Fils : sûres entre fils (la session et la base se protègent).
#pragma once

namespace korvan {

class BaseDonnees;
class Horloge;
class Plateforme;
class Session;
class TableCommandes;

// `base`, `session`, `plateforme` et `horloge` doivent survivre à la table.
void enregistrerCommandesSync(TableCommandes& table, BaseDonnees& base, Session& session, const Plateforme& plateforme,
                              const Horloge& horloge);

}  // namespace korvan
