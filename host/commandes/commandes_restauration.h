// Commandes du pont de la restauration d'une installation entière depuis une copie de
// sécurité : les copies trouvées dans les dossiers connus, l'examen d'une copie (ce qu'elle
// contient), puis la restauration, qui pose la copie vérifiée en attente et demande le
// redémarrage. Ouvertes sans session tant qu'aucun compte n'existe (premier écran), ensuite
// aux seuls comptes qui gèrent les paramètres.
#pragma once

#include <filesystem>
#include <functional>

#include "core/accounts/session.h"
#include "core/commun/horloge.h"
#include "core/sync/copies_securite.h"
#include "host/bridge/table_commandes.h"

namespace korvan {

struct ContexteRestauration {
  CopiesSecurite& copies;
  Session& session;
  std::filesystem::path dossierDonnees;
  const Horloge& horloge;
  // Appelée après une restauration préparée, réponse pas encore rendue : le redémarrage doit
  // attendre que les commandes en cours aient répondu.
  std::function<void()> redemarrer;
};

void enregistrerCommandesRestauration(TableCommandes& table, ContexteRestauration contexte);

}  // namespace korvan
