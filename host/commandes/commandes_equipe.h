// Commandes du pont pour l'équipe, côté Propriétaire : créer un collaborateur et son
// invitation, réinviter, révoquer ou réactiver, vérifier un code à la main, lire les
// invitations, et le code QR d'un lien. Toutes (sauf le code QR, calcul pur) sont gardées par
// la session : ouverte, droit de gérer l'équipe.
#pragma once

#include "core/commun/horloge.h"

namespace korvan {

class BaseDonnees;
class Session;
class TableCommandes;

// Inscrit creer_collaborateur, inviter_collaborateur, definir_actif_collaborateur,
// valider_code_invitation, liste_invitations et qr_code_svg. La base, la session et l'horloge
// doivent survivre à la table.
void enregistrerCommandesEquipe(TableCommandes& table, BaseDonnees& base, Session& session, Horloge& horloge);

}  // namespace korvan
