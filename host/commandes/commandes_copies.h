// Commandes du pont des copies de sécurité automatiques : état (accueil, paramètres), réglage
// du dossier et de la phrase, copie demandée. Le travail se fait hors du fil de la fenêtre :
// le réglage (dérivation de la clé) sur le fil du pont, la copie sur celui des copies.
#pragma once

#include "core/accounts/session.h"
#include "core/sync/copies_securite.h"
#include "host/bridge/table_commandes.h"

namespace korvan {

// Auteur des entrées de journal des copies : le compte de la session, « proprietaire » sans compte.
std::string auteurCopies(const Session& session);

void enregistrerCommandesCopies(TableCommandes& table, CopiesSecurite& copies, Session& session);

}  // namespace korvan
