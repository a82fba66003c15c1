/*
 * Registers five bridge commands that export a synchronisation packet, import one, and list,
 * resolve or postpone the conflicts an import leaves waiting. Each handler checks the session
 * first, then calls the sync core and turns its result into JSON, passing on a core error
 * unchanged. The waiting conflicts live in the database, so the list returned by one command is
 * the state the next one works on.
 */
#include "host/commandes/commandes_sync.h"

#include <string>

#include "core/accounts/session.h"
#include "core/commun/horloge.h"
#include "core/sync/conflits_sync.h"
#include "core/sync/paquet_sync.h"
#include "host/bridge/table_commandes.h"
#include "host/fichiers/commandes_fichiers.h"
#include "host/fichiers/fichier_ecrit.h"

namespace korvan {
namespace {

// Starts from an explicit array so that no conflicts gives [] and not null, which lets callers
// iterate without a special case.
Json listeJson(const std::vector<ConflitSync>& conflits) {
  Json l = Json::array();
  for (const auto& c : conflits) l.push_back(c.versJson());
  return l;
}

}  // namespace

// The handlers keep references to these objects and use them at each call, long after this
// function has returned.
void enregistrerCommandesSync(TableCommandes& table, BaseDonnees& base, Session& session, const Plateforme& plateforme,
                              const Horloge& horloge) {
  table.enregistrer({"exporter_paquet_sync", {}, [&base, &session, &plateforme, &horloge](const Json&) -> Resultat<Json> {
                       if (auto a = session.autoriser(Droit::GererEquipe); !a) return a.err();
                       auto paquet = exporterPaquetSync(base, horloge.maintenantMs());
                       if (!paquet) return paquet.err();
                       // A packet that cannot be built is a command error, but the outcome of the
                       // write goes to reponseFichierEcrit. The prefix ends with a space because
                       // the sentence about the file follows it.
                       return reponseFichierEcrit(
                           ecrireDansDocuments(plateforme, kDossierDocuments, paquet->nomFichier, paquet->texte),
                           "Paquet de synchronisation exporté (incluant " + std::to_string(paquet->suppressions) +
                               " suppression(s)). ");
                     }});

  table.enregistrer({"importer_paquet_sync",
                     {{"texte", TypeArgument::Texte}},
                     [&base, &session](const Json& args) -> Resultat<Json> {
                       // The result is kept, unlike in the export, because its value is the author
                       // handed to the import.
                       auto auteur = session.autoriser(Droit::GererEquipe);
                       if (!auteur) return auteur.err();
                       // get_ref borrows the text held in args instead of copying a whole packet;
                       // it requires the member to be a string, as declared above.
                       auto bilan = importerPaquetSync(base, args.at("texte").get_ref<const std::string&>(), auteur.valeur());
                       if (!bilan) return bilan.err();
                       Json r = Json::object();
                       r["ajoutes"] = bilan->ajoutes;
                       r["misAJour"] = bilan->misAJour;
                       r["supprimes"] = bilan->supprimes;
                       // Les éléments écartés ne sont dits que s'il y en a (le message les compte aussi).
                       if (bilan->ignorees > 0) r["ignorees"] = bilan->ignorees;
                       if (bilan->horsVersion > 0) r["horsVersion"] = bilan->horsVersion;
                       // Present even when empty, unlike the two optional counters before it.
                       r["conflits"] = listeJson(bilan->conflits);
                       r["message"] = bilan->message();
                       return r;
                     }});

  table.enregistrer({"conflits_sync", {}, [&base, &session](const Json&) -> Resultat<Json> {
                       if (auto a = session.exigerOuverte(); !a) return a.err();
                       auto liste = conflitsEnAttente(base);
                       if (!liste) return liste.err();
                       return listeJson(liste.valeur());
                     }});

  table.enregistrer({"resoudre_conflit_sync",
                     {{"table", TypeArgument::Texte}, {"id", TypeArgument::Texte}, {"choix", TypeArgument::Texte}},
                     [&base, &session, &horloge](const Json& args) -> Resultat<Json> {
                       // Checked before the arguments, so an account without the right to write
                       // gets that refusal even when its choice is also invalid.
                       auto auteur = session.autoriser(Droit::Ecrire);
                       if (!auteur) return auteur.err();
                       const std::string& choix = args.at("choix").get_ref<const std::string&>();
                       // This test must stay ahead of the conversion below, which maps everything
                       // other than "local" to Distant: without it, "autre" would apply the remote
                       // version.
                       if (choix != "local" && choix != "distant")
                         return erreur(CodeErreur::Invalide, "Argument invalide : choix");
                       auto issue = resoudreConflit(base, args.at("table").get_ref<const std::string&>(),
                                                    args.at("id").get_ref<const std::string&>(),
                                                    choix == "local" ? ChoixConflit::Local : ChoixConflit::Distant,
                                                    auteur.valeur(), horloge.maintenantMs());
                       if (!issue) return issue.err();
                       // Returns the conflicts still waiting, so the caller can refresh its list
                       // without calling conflits_sync.
                       return Json{{"resolu", issue->resolu}, {"message", issue->message}, {"conflits", listeJson(issue->restants)}};
                     }});

  table.enregistrer({"reporter_conflits_sync", {}, [&base, &session](const Json&) -> Resultat<Json> {
                       if (auto a = session.exigerOuverte(); !a) return a.err();
                       if (auto r = reporterConflits(base); !r) return r.err();
                       // Success is an empty object, not null.
                       return Json::object();
                     }});
}

}  // namespace korvan
