/*
 * Exercises the account and store commands through a command table wired to a real session and
 * database, checking arguments, role rights, the lock, the journal and what is sent to the
 * interface. The fixture rebuilds that table whenever the session is replaced, and the tests call
 * it through small helpers that expect either success or refusal. One catalogue of valid data
 * calls feeds the classification, no-account and role tests, so a new command has to be entered
 * there or in the list of open ones. Refusals are checked for their message, and often for leaving
 * the database unchanged.
 */
#include "host/commandes/commandes_comptes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "core/accounts/essai_comptes.h"
#include "core/accounts/session.h"
#include "core/modules/module.h"
#include "core/store/base_donnees.h"
#include "core/store/frein_relances.h"
#include "host/bridge/table_commandes.h"
#include "host/commandes/commandes_store.h"

namespace korvan {
namespace {

using essai::kPinEssai;

constexpr std::string_view kTable = "commandes_menuiserie";

class CommandesComptes : public essai::BaseComptes {
 protected:
  void SetUp() override {
    // The parent set-up has to run first: construireTable() dereferences session and base.
    essai::BaseComptes::SetUp();
    construireTable();
  }

  // La table tient une référence sur la session : à refaire après chaque redemarrer().
  void construireTable() {
    // Starting from an empty table drops the handlers bound to the former session. Both
    // registrations then receive the same session, so an unlock through the account commands is
    // what opens the store commands.
    table = TableCommandes();
    enregistrerCommandesComptes(table, *session);
    enregistrerCommandesStore(table, *base, resolveurAuteurSession(*session));
  }

  // Use this rather than redemarrer() alone when the test goes on calling commands, otherwise the
  // table would still refer to the former session.
  void redemarrerTout() {
    redemarrer();
    construireTable();
  }

  // A refusal is recorded without stopping the test and gives back a default Json. Tests that
  // depend on the result therefore wrap the call in an ASSERT, for instance on is_object().
  Json ok(std::string_view commande, const Json& args = Json::object()) {
    auto r = table.appeler(commande, args);
    EXPECT_TRUE(r.ok()) << commande << " : " << (r.ok() ? "" : r.message());
    return r.ok() ? r.valeur() : Json();
  }

  // Returns the refusal message so the caller can compare it. An unexpected success returns an
  // empty string, so the comparison with a real message fails as well.
  std::string echec(std::string_view commande, const Json& args = Json::object()) {
    auto r = table.appeler(commande, args);
    EXPECT_FALSE(r.ok()) << commande;
    return r.ok() ? std::string() : r.message();
  }

  // Tout ce qu'une commande pourrait écrire : tables des modules, paramètres, meta, journal.
  std::string empreinteBase() {
    // Made to be compared before and after a refused command: equal strings mean that no row
    // changed in these tables and no journal entry was added. Journal entries contribute only
    // their hash_courant. The accounts table is included too, which covers changer_nom_complet.
    std::string s;
    for (const auto& m : modulesAtelier()) s += ecrireJson(tout(m.table));
    s += ecrireJson(tout(kTableParametres));
    s += ecrireJson(tout(kTableMeta));
    s += ecrireJson(tout(kTableComptes));
    for (const auto& e : journal()) s += e.hash_courant;
    return s;
  }

  TableCommandes table;
};

// Follows one workstation from empty database to owner creation, lock, unlock and restart. The
// steps build on each other, so their order matters.
TEST_F(CommandesComptes, ParcoursInstallationVerrouDeverrouillage) {
  Json etat = ok("etat_demarrage");
  EXPECT_EQ(etat["initialise"], false);
  EXPECT_EQ(etat["comptes"], Json::array());
  EXPECT_EQ(etat["structure"], structureParDefaut());
  EXPECT_EQ(etat["structureEnregistree"], false);
  EXPECT_EQ(etat["session"]["compte"], nullptr);
  EXPECT_EQ(ok("liste_pays").size(), 13u);

  // The spaces around the identifier must be trimmed, giving "Patron" below. The PIN travels as
  // text because its leading zeros count: as a number, 007007 would become 7007.
  const Json cree = ok("creer_proprietaire", {{"identifiant", "  Patron "},
                                               {"pin", "007007"},
                                               {"paysCode", "GA"},
                                               {"nomOrganisme", "Bois d'Ébène"},
                                               {"villeSignature", "Libreville"},
                                               {"signataireNom", ""},
                                               {"signataireFonction", "Le Directeur"}});
  EXPECT_EQ(cree["compte"]["identifiant"], "Patron");
  EXPECT_EQ(cree["compte"]["libelle_role"], "Propriétaire");
  // The request only carries the code GA; the country line and the currency line are derived from
  // it.
  EXPECT_EQ(cree["structure"]["mentionsDroite"], "Gabon\nDevise : FCFA (XAF)");
  EXPECT_EQ(cree["session"]["verrouille"], false);
  EXPECT_EQ(cree["session"]["droits"]["peutGererEquipe"], true);

  etat = ok("etat_demarrage");
  EXPECT_EQ(etat["initialise"], true);
  EXPECT_EQ(etat["structureEnregistree"], true);
  EXPECT_EQ(etat["structure"]["nomOrganisme"], "Bois d'Ébène");
  ASSERT_EQ(etat["comptes"].size(), 1u);
  // Jamais de sel ni d'empreinte vers l'interface.
  const Json stocke = tout(kTableComptes).at(0);
  // Two kinds of search complement each other: the field names catch a column passed on as it is,
  // while the stored values catch the same secret sent under another name.
  for (const Json& reponse : {etat, cree, ok("liste_comptes"), ok("session_courante")}) {
    const std::string texte = ecrireJson(reponse);
    EXPECT_EQ(texte.find("hash"), std::string::npos);
    EXPECT_EQ(texte.find("sel_hex"), std::string::npos);
    EXPECT_EQ(texte.find(stocke["pin_hash_hex"].get<std::string>()), std::string::npos);
    EXPECT_EQ(texte.find(stocke["sel_hex"].get<std::string>()), std::string::npos);
  }

  Json s = ok("verrouiller");
  EXPECT_EQ(s["verrouille"], true);
  EXPECT_EQ(s["raison"], message::kRaisonManuelle);
  EXPECT_EQ(s["compte"]["identifiant"], "Patron");
  // Locking an already locked session is accepted: the account stays and the reason is replaced by
  // that of the latest call.
  EXPECT_EQ(ok("verrouiller", {{"motif", "inactivite"}})["raison"], message::kRaisonInactivite);
  EXPECT_EQ(ok("verrouiller", {{"motif", "arriere_plan"}})["raison"], message::kRaisonArrierePlan);
  EXPECT_EQ(ok("verrouiller", {{"motif", "demarrage"}})["raison"], message::kRaisonDemarrage);
  EXPECT_EQ(echec("verrouiller", {{"motif", "sieste"}}), "Motif de verrouillage inconnu : sieste.");

  // The PIN differs by its last digit only. The message concerns the PIN and not the identifier,
  // which shows that "patron" did find the account stored as "Patron"; the failed attempt leaves
  // the session locked.
  EXPECT_EQ(echec("deverrouiller", {{"identifiant", "patron"}, {"pin", "007008"}}), message::kPinIncorrect);
  EXPECT_EQ(ok("session_courante")["verrouille"], true);
  s = ok("deverrouiller", {{"identifiant", "PATRON"}, {"pin", "007007"}});
  EXPECT_EQ(s["verrouille"], false);
  // Unlocking also clears the reason left by the last lock.
  EXPECT_EQ(s["raison"], "");

  // Un nouveau lancement du programme repart verrouillé sur le même compte.
  redemarrerTout();
  s = ok("session_courante");
  EXPECT_EQ(s["verrouille"], true);
  EXPECT_EQ(s["raison"], message::kRaisonDemarrage);
  EXPECT_EQ(s["compte"]["identifiant"], "Patron");
  // This command remains callable while locked, so its protection is the existing owner: the
  // second creation is refused and the single account row remains.
  EXPECT_EQ(echec("creer_proprietaire", {{"identifiant", "autre"}, {"pin", "123456"}}), message::kProprietaireExiste);
  EXPECT_EQ(tout(kTableComptes).size(), 1u);
}

// Two levels of refusal are covered: the table rejects a missing or wrongly typed argument by
// naming it, then the session rejects values of the right type but unacceptable content.
TEST_F(CommandesComptes, ArgumentsVerifiesParLaTable) {
  EXPECT_EQ(echec("creer_proprietaire", Json::object()), "Argument manquant : identifiant");
  EXPECT_EQ(echec("creer_proprietaire", {{"identifiant", "p"}, {"pin", 123456}}), "Argument invalide : pin");
  EXPECT_EQ(echec("deverrouiller", {{"identifiant", "p"}}), "Argument manquant : pin");
  // No session is open here, yet the message is about the argument: types are checked before
  // rights. Calls meant to test rights must therefore carry valid arguments.
  EXPECT_EQ(echec("enregistrer_structure", {{"structure", "x"}}), "Argument invalide : structure");
  // A lone space counts as an empty identifier, since it is trimmed before the check.
  EXPECT_EQ(echec("creer_proprietaire", {{"identifiant", " "}, {"pin", "123456"}}),
            message::kIdentifiantProprietaireVide);
  EXPECT_EQ(echec("creer_proprietaire", {{"identifiant", "p"}, {"pin", "12345"}}), message::kPinCreationInvalide);
  EXPECT_EQ(echec("deverrouiller", {{"identifiant", ""}, {"pin", "123456"}}), message::kIdentifiantVide);
  EXPECT_EQ(echec("deverrouiller", {{"identifiant", "p"}, {"pin", "1234"}}), message::kPinDeverrouillageInvalide);
  // With a six-digit PIN the format check passes, so the search for the account is reached and
  // fails on the empty table.
  EXPECT_EQ(echec("deverrouiller", {{"identifiant", "p"}, {"pin", "123456"}}), message::kIdentifiantIntrouvable);
  // None of the refusals above may leave an account or a journal entry behind.
  EXPECT_TRUE(journal().empty());
  EXPECT_TRUE(tout(kTableComptes).empty());
}

// Une commande de données et des arguments valables. Toutes exigent une session ouverte.
struct Appel {
  // Also the key into the table of expected results by role, so it must be unique: it tells the
  // training variant apart from the ordinary call of the same command.
  std::string nom;  // pour les messages
  std::string commande;
  Json args;
};

// Arguments must pass the table's type checks, or a refusal would say nothing about rights. The
// ids f-1 and f-relance refer to records that the tests insert beforehand. The order counts when
// the calls are accepted, since each one acts on the database left by the previous ones.
std::vector<Appel> appelsDonnees() {
  return {
      {"lire_table_module", "lire_table_module", {{"table", kTable}}},
      {"lire_table_module (formation)", "lire_table_module", {{"table", kTable}, {"formation", true}}},
      {"compteurs_accueil", "compteurs_accueil", Json::object()},
      {"lire_champs_module", "lire_champs_module", {{"table", kTable}, {"champs", {"reste_a_payer"}}}},
      {"apercu_liste_module", "apercu_liste_module", {{"table", kTable}, {"tri", "date_commande"}, {"limite", 50}}},
      {"argent_atelier", "argent_atelier", {{"aujourdhui", 20806}}},
      {"creances_clients", "creances_clients", {{"debut", 0}, {"nombre", 10}}},
      {"enregistrer_fiche", "enregistrer_fiche", {{"table", kTable}, {"fiche", {{"nom_client", "Mbemba"}}}}},
      {"enregistrer_fiche (formation)", "enregistrer_fiche",
       {{"table", kTable}, {"fiche", {{"nom_client", "Essai"}}}, {"formation", true}}},
      {"enregistrer_fiches", "enregistrer_fiches",
       {{"table", kTable}, {"fiches", Json::array({Json{{"nom_client", "Mbemba"}}})}}},
      {"enregistrer_fiches (formation)", "enregistrer_fiches",
       {{"table", kTable}, {"fiches", Json::array({Json{{"nom_client", "Essai"}}})}, {"formation", true}}},
      {"supprimer_fiches", "supprimer_fiches", {{"table", kTable}, {"ids", {"f-1"}}}},
      {"generer_exemples", "generer_exemples", Json::object()},
      {"effacer_exemples", "effacer_exemples", Json::object()},
      {"lire_journal_recent", "lire_journal_recent", Json::object()},
      {"verifier_journal", "verifier_journal", Json::object()},
      {"journaliser_relance", "journaliser_relance", {{"id", "f-relance"}}},
      {"dernieres_relances", "dernieres_relances", Json::object()},
      {"enregistrer_structure", "enregistrer_structure", {{"structure", {{"nomOrganisme", "Changé"}}}}},
      {"changer_nom_complet", "changer_nom_complet", {{"nomComplet", "Nom changé"}}},
  };
}

// Les commandes restées ouvertes sans session : ce dont les écrans de création et de
// déverrouillage ont besoin, rien de plus.
const std::vector<std::string> kOuvertesSansSession{
    "creer_proprietaire", "deverrouiller",   "etat_demarrage", "liste_comptes",
    "liste_pays",         "lire_structure",  "session_courante", "verrouiller",
};

// Toute commande inscrite par les comptes ou le magasin est soit ouverte (liste ci-dessus),
// soit dans appelsDonnees() : une commande ajoutée sans être classée fait échouer cet essai.
TEST_F(CommandesComptes, ChaqueCommandeEstClassee) {
  // The check goes one way only: each name in the table must be in one of the lists, but a listed
  // name that is no longer registered does not fail here. Training variants add the same command
  // twice, which does not disturb the search.
  std::vector<std::string> classees = kOuvertesSansSession;
  for (const auto& a : appelsDonnees()) classees.push_back(a.commande);
  for (const auto& nom : table.noms())
    EXPECT_NE(std::find(classees.begin(), classees.end(), nom), classees.end()) << nom << " n'est pas classée";
}

TEST_F(CommandesComptes, SansCompteToutEstRefuse) {
  // Written directly through the database because the commands are closed at this stage. The
  // record gives supprimer_fiches something to lose if the refusal came too late.
  ASSERT_TRUE(base->enregistrerFiche(kTable, {{"id", "f-1"}, {"nom_client", "Ngoma"}}, "proprietaire").ok());
  for (const auto& a : appelsDonnees()) {
    const std::string avant = empreinteBase();
    auto r = table.appeler(a.commande, a.args);
    ASSERT_FALSE(r.ok()) << a.nom;
    EXPECT_EQ(r.message(), message::kSansSession) << a.nom;
    // The code is checked besides the message, which is why the call bypasses echec(), whose
    // result is the text alone.
    EXPECT_EQ(r.err().code, CodeErreur::NonAutorise) << a.nom;
    EXPECT_EQ(empreinteBase(), avant) << a.nom;
  }
}

// Crosses five accounts with the whole catalogue, first locked, then unlocked. The database is
// shared by all the passes, so what one role writes or deletes is still so for the next.
TEST_F(CommandesComptes, DroitsParRoleEtParCommande) {
  ASSERT_TRUE(base->enregistrerFiche(kTable, {{"id", "f-1"}, {"nom_client", "Ngoma"}}, "proprietaire").ok());
  // Target of journaliser_relance, with an amount still to pay; without this record the roles
  // allowed to write would have nothing to follow up.
  ASSERT_TRUE(base->enregistrerFiche("commandes_menuiserie", {{"id", "f-relance"}, {"reste_a_payer", 5000}}, "proprietaire").ok());
  // The order of this list fixes the columns of the expected results below. The last account has a
  // role outside the four others, and its expected results are the same as the reader's on each
  // row: reads pass, the rest is refused.
  const std::vector<std::pair<std::string, std::string>> comptes{
      {"proprietaire", "patron"}, {"gestionnaire", "gerant"}, {"operateur", "awa"},
      {"lecteur", "lucie"},       {"chef", "inconnu"},
  };
  int n = 0;
  // Accounts are put straight into the database, then the restart gives a new session that works
  // from them.
  for (const auto& [role, identifiant] : comptes) poserCompte("id-" + std::to_string(n++), identifiant, role);
  redemarrerTout();

  // Vide : la commande passe ; sinon le message de refus attendu.
  const std::string OK;
  const std::vector<std::string> tousOk(comptes.size(), OK);
  // One row per call name and one column per account. A call added to appelsDonnees() without its
  // row makes at() throw. Rights are not simply nested by command family: an operator may write
  // and generate examples but not delete, and only the owner may erase the examples.
  const std::map<std::string, std::vector<std::string>> attendus{
      //                                 proprietaire gestionnaire operateur lecteur chef
      {"lire_table_module", tousOk},
      {"lire_table_module (formation)", tousOk},
      {"compteurs_accueil", tousOk},
      {"lire_champs_module", tousOk},
      {"apercu_liste_module", tousOk},
      {"argent_atelier", tousOk},
      {"creances_clients", tousOk},
      {"enregistrer_fiche", {OK, OK, OK, std::string(message::kRefusEcriture), std::string(message::kRefusEcriture)}},
      {"enregistrer_fiche (formation)",
       {OK, OK, OK, std::string(message::kRefusEcriture), std::string(message::kRefusEcriture)}},
      {"enregistrer_fiches", {OK, OK, OK, std::string(message::kRefusEcriture), std::string(message::kRefusEcriture)}},
      {"enregistrer_fiches (formation)",
       {OK, OK, OK, std::string(message::kRefusEcriture), std::string(message::kRefusEcriture)}},
      {"supprimer_fiches",
       {OK, OK, std::string(message::kRefusSuppression), std::string(message::kRefusSuppression),
        std::string(message::kRefusSuppression)}},
      {"generer_exemples", {OK, OK, OK, std::string(message::kRefusCreation), std::string(message::kRefusCreation)}},
      {"effacer_exemples",
       {OK, std::string(message::kRefusParametres), std::string(message::kRefusParametres),
        std::string(message::kRefusParametres), std::string(message::kRefusParametres)}},
      {"lire_journal_recent",
       {OK, OK, std::string(message::kRefusAudit), std::string(message::kRefusAudit), std::string(message::kRefusAudit)}},
      {"verifier_journal",
       {OK, OK, std::string(message::kRefusAudit), std::string(message::kRefusAudit), std::string(message::kRefusAudit)}},
      {"journaliser_relance",
       {OK, OK, OK, std::string(message::kRefusEcriture), std::string(message::kRefusEcriture)}},
      {"dernieres_relances", tousOk},
      {"enregistrer_structure",
       {OK, std::string(message::kRefusParametres), std::string(message::kRefusParametres),
        std::string(message::kRefusParametres), std::string(message::kRefusParametres)}},
      {"changer_nom_complet",
       {OK, std::string(message::kRefusParametres), std::string(message::kRefusParametres),
        std::string(message::kRefusParametres), std::string(message::kRefusParametres)}},
  };

  for (std::size_t i = 0; i < comptes.size(); ++i) {
    const auto& [role, identifiant] = comptes[i];
    // Chaque rôle relance la même commande : au-delà du frein des relances.
    horloge.avancer(kIntervalleRelanceCommandeMs);
    // Verrouillé : tout est refusé, lectures comprises, quel que soit le rôle.
    ok("verrouiller");
    for (const auto& a : appelsDonnees()) {
      const std::string avant = empreinteBase();
      auto r = table.appeler(a.commande, a.args);
      ASSERT_FALSE(r.ok()) << role << " / " << a.nom;
      EXPECT_EQ(r.message(), message::kSessionVerrouillee) << role << " / " << a.nom;
      EXPECT_EQ(empreinteBase(), avant) << role << " / " << a.nom;
    }
    // Unlocking with another identifier also changes the current account: the lock was set under
    // the previous one. A failure has to stop the test here, otherwise the results would be judged
    // against the wrong column.
    ASSERT_EQ(ok("deverrouiller", {{"identifiant", identifiant}, {"pin", kPinEssai}})["verrouille"], false) << role;

    for (const auto& a : appelsDonnees()) {
      // For i = 2 the account is awa, an operator, so supprimer_fiches reads column 2 of its row
      // and expects kRefusSuppression. An empty text means the call has to succeed.
      const std::string& attendu = attendus.at(a.nom).at(i);
      // Taken again before each call, because accepted calls change the database on the way; it is
      // compared only after a refusal.
      const std::string avant = empreinteBase();
      auto r = table.appeler(a.commande, a.args);
      if (attendu.empty()) {
        EXPECT_TRUE(r.ok()) << role << " / " << a.nom << " : " << (r.ok() ? "" : r.message());
      } else {
        ASSERT_FALSE(r.ok()) << role << " / " << a.nom;
        EXPECT_EQ(r.message(), attendu) << role << " / " << a.nom;
        EXPECT_EQ(empreinteBase(), avant) << role << " / " << a.nom;
      }
    }
  }
}

// Ce que lit une session ouverte, le verrou le cache : la même lecture, refusée puis rendue.
TEST_F(CommandesComptes, LeVerrouFermeLaLectureDesFiches) {
  // Creating the owner leaves the session open, so the next calls need no unlock.
  ASSERT_TRUE(ok("creer_proprietaire", {{"identifiant", "Patron"}, {"pin", "123456"}}).is_object());
  ok("enregistrer_fiche", {{"table", kTable}, {"fiche", {{"id", "f-1"}, {"nom_client", "Ngoma"}}}});
  ASSERT_EQ(ok("lire_table_module", {{"table", kTable}}).size(), 1u);
  EXPECT_EQ(ok("compteurs_accueil")["total"], 1);

  ok("verrouiller", {{"motif", "inactivite"}});
  for (const char* commande : {"lire_table_module", "compteurs_accueil"}) {
    // Goes through the text variant of the call, so the lock is verified on that path too. The
    // table argument is of use to the first command only; both must be refused in any case.
    auto r = table.appelerEnTexte(commande, {{"table", kTable}});
    ASSERT_FALSE(r.ok()) << commande;
    EXPECT_EQ(r.message(), message::kSessionVerrouillee) << commande;
    // The refusal itself must not carry the client's name along.
    EXPECT_EQ(r.message().find("Ngoma"), std::string::npos) << commande;
  }
  // Les écrans de déverrouillage restent servis.
  EXPECT_EQ(ok("liste_comptes").size(), 1u);
  EXPECT_EQ(ok("etat_demarrage")["session"]["verrouille"], true);

  ok("deverrouiller", {{"identifiant", "patron"}, {"pin", "123456"}});
  EXPECT_EQ(ok("lire_table_module", {{"table", kTable}}).at(0)["nom_client"], "Ngoma");
}

// The manager awa is unlocked while the calls claim to come from Patron, the owner. The extra
// argument does not make the call fail; it must simply have no effect on the journal.
TEST_F(CommandesComptes, LAuteurVientDeLaSessionJamaisDeLAppelant) {
  poserCompte("1", "Patron", "proprietaire");
  poserCompte("2", "awa", "gestionnaire");
  redemarrerTout();
  ASSERT_EQ(ok("deverrouiller", {{"identifiant", "awa"}, {"pin", kPinEssai}})["verrouille"], false);

  // The order is needed: f-9 is created by the first call and deleted by the second.
  const std::vector<Appel> appels{
      {"enregistrer_fiche", "enregistrer_fiche",
       {{"table", kTable}, {"fiche", {{"id", "f-9"}, {"nom_client", "Okemba"}}}, {"auteur", "Patron"}}},
      {"supprimer_fiches", "supprimer_fiches", {{"table", kTable}, {"ids", {"f-9"}}, {"auteur", "Patron"}}},
      {"generer_exemples", "generer_exemples", {{"auteur", "Patron"}}},
  };
  for (const auto& a : appels) {
    ok(a.commande, a.args);
    const auto j = journal();
    ASSERT_FALSE(j.empty()) << a.nom;
    EXPECT_EQ(j.back().utilisateur, "awa") << a.nom;
  }
  // Un auteur envoyé ne contourne pas non plus un droit absent.
  EXPECT_EQ(echec("effacer_exemples", {{"auteur", "Patron"}}), message::kRefusParametres);
}

TEST_F(CommandesComptes, CommandeDuMagasinNonClasseeRefusee) {
  ASSERT_TRUE(ok("creer_proprietaire", {{"identifiant", "p"}, {"pin", "123456"}}).is_object());
  // The resolver is called directly because the table has no such command to route. The owner is
  // signed in, so the refusal comes from the unknown name and not from a missing role right.
  const auto resoudre = resolveurAuteurSession(*session);
  const auto r = resoudre("vider_tout", Json::object());
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.message(), "Commande non autorisée : vider_tout");
  // For a known command the resolver returns the identifier of the session's account, which
  // becomes the author.
  EXPECT_EQ(resoudre("enregistrer_fiche", Json::object()).valeur(), "p");
}

TEST_F(CommandesComptes, StructureLueEtEnregistree) {
  EXPECT_EQ(ok("lire_structure"), structureParDefaut());
  ASSERT_TRUE(ok("creer_proprietaire", {{"identifiant", "Patron"}, {"pin", "123456"}}).is_object());
  // Only two fields are sent. The others keep a value, as villeSignature shows below, and the
  // reply must equal what lire_structure reads next.
  const Json r = ok("enregistrer_structure",
                    {{"structure", {{"nomOrganisme", "Menuiserie Loubaki"}, {"logoDataUrl", "data:image/png;base64,AA=="}}}});
  EXPECT_EQ(r["structure"]["nomOrganisme"], "Menuiserie Loubaki");
  EXPECT_EQ(r["structure"]["villeSignature"], "Brazzaville");
  EXPECT_EQ(ok("lire_structure"), r["structure"]);
  const auto j = journal();
  // Entry 0 comes from creating the owner and entry 1 from this save; reading the structure adds
  // nothing.
  ASSERT_EQ(j.size(), 2u);
  EXPECT_EQ(j[1].action, "MAJ_PARAMETRES");
  EXPECT_EQ(j[1].utilisateur, "Patron");
  EXPECT_EQ(j[1].details, "Menuiserie Loubaki");
}

// Le nom complet saisi à la création se change : stocké, journalisé, porté par la session ;
// une saisie vide ou trop longue n'écrit rien.
TEST_F(CommandesComptes, NomCompletDuProprietaireChange) {
  ASSERT_TRUE(ok("creer_proprietaire", {{"identifiant", "Patron"}, {"pin", "123456"}}).is_object());
  // No full name was given at creation, so the identifier stands in for it.
  EXPECT_EQ(session->etat().compte->nom_complet, "Patron");

  // Three spaces are empty once trimmed, and 81 letters are one more than the longest accepted
  // name.
  for (const auto& [saisie, attendu] : std::vector<std::pair<std::string, std::string_view>>{
           {"   ", message::kNomCompletVide},
           {std::string(81, 'a'), message::kNomCompletTropLong},
       }) {
    const std::string avant = empreinteBase();
    EXPECT_EQ(echec("changer_nom_complet", {{"nomComplet", saisie}}), attendu);
    EXPECT_EQ(empreinteBase(), avant);
  }

  const Json r = ok("changer_nom_complet", {{"nomComplet", "  Jean-Noël Mabiala  "}});
  EXPECT_EQ(r["compte"]["nom_complet"], "Jean-Noël Mabiala");
  EXPECT_EQ(r["compte"]["identifiant"], "Patron");
  EXPECT_FALSE(r["compte"].contains("pin_hash_hex"));
  // The open session carries the new name at once, with no need to unlock again.
  EXPECT_EQ(session->etat().compte->nom_complet, "Jean-Noël Mabiala");
  const auto j = journal();
  // The creation and the accepted change make two entries; the two refused inputs added none.
  ASSERT_EQ(j.size(), 2u);
  EXPECT_EQ(j[1].action, "MAJ_NOM_COMPLET");
  EXPECT_EQ(j[1].utilisateur, "Patron");
  EXPECT_EQ(j[1].cible, "Patron");
  EXPECT_EQ(j[1].details, "Jean-Noël Mabiala");
  EXPECT_TRUE(ok("verifier_journal")["intact"].get<bool>());

  // Relu au lancement suivant, PIN intact : le déverrouillage passe encore.
  redemarrerTout();
  ASSERT_EQ(ok("deverrouiller", {{"identifiant", "patron"}, {"pin", "123456"}})["verrouille"], false);
  EXPECT_EQ(session->etat().compte->nom_complet, "Jean-Noël Mabiala");
  // 80 caractères accentués (120 octets) : la borne compte des caractères, pas des octets.
  std::string accentue(40, 'e');
  // In UTF-8 each é takes two bytes: 40 + 2 × 40 = 120 bytes for 80 characters. With the 81
  // letters refused above, both sides of the limit are covered.
  for (int i = 0; i < 40; ++i) accentue += "é";
  EXPECT_EQ(ok("changer_nom_complet", {{"nomComplet", accentue}})["compte"]["nom_complet"], accentue);
}

}  // namespace
}  // namespace korvan
