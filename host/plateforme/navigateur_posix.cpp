#include "host/plateforme/navigateur.h"

namespace korvan {

// Sous Linux, la fenêtre du programme est WebKitGTK : ce chemin ne sert qu'au mode navigateur.
Resultat<std::string> ouvrirFenetreNavigateur(const Plateforme& plateforme, const DemandeFenetreNavigateur& demande) {
  auto ouvert = plateforme.ouvrirAvecProgrammeParDefaut(demande.adresse);
  if (!ouvert) return erreur(CodeErreur::Interne, "Aucun navigateur n'a pu s'ouvrir : " + ouvert.message());
  return std::string("navigateur par défaut");
}

}  // namespace korvan
