/*
 * Registers the bridge commands that read the state of the backup copies, set their folder and
 * passphrase, and request a copy. Each handler checks the session before acting, and a requested
 * copy is not awaited: the reply is the state at that moment. The handlers keep references, so
 * copies and session must outlive the table.
 */
#include "host/commandes/commandes_copies.h"

#include <string>

namespace korvan {

// The lock is not considered: a locked session still yields its account's identifier.
std::string auteurCopies(const Session& session) {
  const EtatSession etat = session.etat();
  return etat.compte ? etat.compte->identifiant : std::string("proprietaire");
}

void enregistrerCommandesCopies(TableCommandes& table, CopiesSecurite& copies, Session& session) {
  // L'accueil de tout compte déverrouillé montre la ligne de la dernière copie.
  table.enregistrer({"etat_copies", {}, [&copies, &session](const Json&) -> Resultat<Json> {
                       // A single snapshot serves both checks, so account and lock belong to the
                       // same moment.
                       const EtatSession etat = session.etat();
                       if (!etat.compte) return erreur(CodeErreur::NonAutorise, std::string(message::kSansSession));
                       if (etat.verrouille)
                         return erreur(CodeErreur::NonAutorise, std::string(message::kSessionVerrouillee));
                       return copies.etat();
                     }});

  table.enregistrer({"regler_copies",
                     {{"dossier", TypeArgument::Texte}, {"phrase", TypeArgument::Texte}},
                     [&copies, &session](const Json& args) -> Resultat<Json> {
                       if (auto a = session.autoriser(Droit::GererParametres, message::kRefusParametres); !a)
                         return a.err();
                       auto r = copies.regler(args.at("dossier").get<std::string>(),
                                              args.at("phrase").get_ref<const std::string&>());
                       // A refused setting returns here, so no copy is requested for it.
                       if (!r) return r.err();
                       copies.demanderCopie();
                       return copies.etat();
                     }});

  table.enregistrer({"copier_maintenant", {}, [&copies, &session](const Json&) -> Resultat<Json> {
                       if (auto a = session.autoriser(Droit::GererParametres, message::kRefusParametres); !a)
                         return a.err();
                       if (!copies.etat()["regle"].get<bool>())
                         return erreur(CodeErreur::Invalide, std::string(message::kCopiesNonReglees));
                       copies.demanderCopie();
                       return copies.etat();
                     }});
}

}  // namespace korvan
