// Commandes du pont pour la sauvegarde chiffrée : exporter_sauvegarde et restaurer_sauvegarde.
//
// exporter_sauvegarde {phrase, structure} → {ok, chemin, message}. L'hôte chiffre et écrit
// lui-même « ztr-sauvegarde-<ms>.korvan.json » dans le dossier « KORVAN Tavelor » des
// documents (mêmes règles qu'enregistrer_fichier_local) : le clair ne revient jamais vers la
// page. Écriture échouée : ok faux et « Échec d'enregistrement Windows : <erreur> ». Phrase
// trop courte ou chiffrement impossible : erreur du pont.
//
// restaurer_sauvegarde {phrase, texte} → {tables, fiches, structure (fusionnée sur les défauts,
// ou null), message}. Toute faute : l'erreur « Phrase secrète incorrecte ou fichier de
// sauvegarde invalide. », base inchangée.
//
// Les deux exigent une session ouverte et le droit de gérer les paramètres, vérifiés avant
// tout travail ; l'auteur du journal est le compte de la session. Une dérivation coûte
// ≈ 0,15 s : les commandes tournent sur les fils du pont, sans verrou tenu pendant ce temps.
// Fils : sûres entre fils (la session et la base se protègent).
#pragma once

namespace korvan {

class BaseDonnees;
class Horloge;
class Plateforme;
class Session;
class TableCommandes;

// `base`, `session`, `plateforme` et `horloge` doivent survivre à la table.
void enregistrerCommandesSauvegarde(TableCommandes& table, BaseDonnees& base, Session& session,
                                    const Plateforme& plateforme, const Horloge& horloge);

}  // namespace korvan
