/*
 * Tests the store commands through the command table, as the page would call them, against a real
 * test database. The fixture registers the commands with a resolver that returns whatever author
 * the test has set, then each test checks the reply, the stored records and the audit journal
 * together. Some tests install SQL triggers or edit the journal directly, to cause failures that
 * the commands alone could not produce.
 */
#include "host/commandes_store.h"

#include "core/store/essai_base.h"
#include "host/bridge/table_commandes.h"

namespace korvan {
namespace {

// Holds one command table wired to the base class's database. The two helpers split calls by
// expected outcome, so a test states success or refusal by the helper it picks.
class CommandesStore : public essai::BaseEssai {
 protected:
  // The base class must set up first, since the registration dereferences base. The resolver
  // captures this and reads auteur at each call, so changing the member between two calls changes
  // the author without registering again.
  void SetUp() override {
    BaseEssai::SetUp();
    // Résolveur d'essai : l'auteur que le test pose, comme la session poserait son compte.
    enregistrerCommandesStore(table, *base,
                              [this](std::string_view, const Json&) -> Resultat<std::string> { return auteur; });
  }
  // An unexpected refusal is recorded with its message, but the test goes on with a null Json; the
  // comparisons that follow then usually fail too.
  Json appeler(std::string_view nom, const Json& args) {
    auto r = table.appeler(nom, args);
    EXPECT_TRUE(r.ok()) << nom << " : " << r.message();
    return r.ok() ? r.valeur() : Json();
  }
  // Gives an empty string when the command wrongly succeeds, so a later search for the expected
  // message fails as well.
  std::string refus(std::string_view nom, const Json& args) {
    auto r = table.appeler(nom, args);
    EXPECT_FALSE(r.ok()) << nom;
    return r.ok() ? std::string() : r.message();
  }
  TableCommandes table;
  std::string auteur = "proprietaire";
};

TEST_F(CommandesStore, ToutesLesCommandesSontInscrites) {
  for (const char* nom : {"lire_table_module", "enregistrer_fiche", "enregistrer_fiches", "supprimer_fiches",
                          "compteurs_accueil",
                          "generer_exemples", "effacer_exemples", "lire_journal_recent", "verifier_journal"})
    EXPECT_TRUE(table.contient(nom)) << nom;
}

TEST_F(CommandesStore, EnregistrerLirePuisSupprimer) {
  // No auteur is sent in the arguments: the name found in the journal can only come from the
  // resolver.
  const Json f = appeler("enregistrer_fiche",
                         Json{{"table", "caisse_menuiserie"}, {"fiche", Json{{"libelle_operation", "Avance"}}}});
  EXPECT_EQ(f["version_enregistrement"], 1);
  EXPECT_EQ(journal().back().utilisateur, "proprietaire");
  // Separates the modification times of the two records. Without it they could be equal, and the
  // expected order, g before f, would no longer be certain.
  horloge.avancer(1000);
  auteur = "caissier";
  const Json g = appeler("enregistrer_fiche", Json{{"table", "caisse_menuiserie"},
                                                   {"fiche", Json{{"libelle_operation", "Solde"}}}});
  EXPECT_EQ(journal().back().utilisateur, "caissier");
  // Saved last, so it would come first in the normal list if the training filter did not hold.
  const Json essai = appeler("enregistrer_fiche", Json{{"table", "caisse_menuiserie"},
                                                       {"fiche", Json{{"libelle_operation", "Essai"}}},
                                                       {"formation", true}});
  EXPECT_EQ(essai["est_formation"], true);

  // Mode normal : jamais les fiches de formation ; les plus récemment modifiées d'abord.
  EXPECT_EQ(appeler("lire_table_module", Json{{"table", "caisse_menuiserie"}}), Json::array({g, f}));
  EXPECT_EQ(appeler("lire_table_module", Json{{"table", "caisse_menuiserie"}, {"formation", false}}),
            Json::array({g, f}));
  EXPECT_EQ(appeler("lire_table_module", Json{{"table", "caisse_menuiserie"}, {"formation", true}}),
            Json::array({essai}));

  auteur = "chef";
  // The count is 2 although only one of the two ids exists: nb follows the ids asked for, not the
  // rows found. The next reading shows that g is untouched.
  EXPECT_EQ(appeler("supprimer_fiches", Json{{"table", "caisse_menuiserie"}, {"ids", {f["id"], "absent"}}}),
            (Json{{"nb", 2}}));
  EXPECT_EQ(appeler("lire_table_module", Json{{"table", "caisse_menuiserie"}}), Json::array({g}));
  EXPECT_EQ(journal().back().action, "SUPPRESSION_GROUPEE");
  EXPECT_EQ(journal().back().utilisateur, "chef");
}

// Restoring is used to plant these values because it keeps est_formation as given, whereas a
// normal save sets it from the formation argument. Of the eight records, only "vrai" holds the
// boolean true; the text "true" and the number 1 stay in the normal list.
TEST_F(CommandesStore, FormationSeulementSiExactementTrue) {
  // Fiches restaurées avec des `est_formation` qui ne sont pas le booléen true : fiches réelles.
  ASSERT_TRUE(base
                  ->remplacerTablesModules(
                      Json{{"personnel_atelier",
                            Json::array({Json{{"id", "vide"}, {"est_formation", ""}}, Json{{"id", "zero"}, {"est_formation", 0}},
                                         Json{{"id", "nul"}, {"est_formation", nullptr}}, Json{{"id", "absent"}},
                                         Json{{"id", "texte"}, {"est_formation", "oui"}},
                                         Json{{"id", "un"}, {"est_formation", 1}},
                                         Json{{"id", "vrai"}, {"est_formation", true}},
                                         Json{{"id", "texte_vrai"}, {"est_formation", "true"}}})}},
                      "p")
                  .ok());
  std::vector<std::string> normal, formation;
  for (const auto& f : appeler("lire_table_module", Json{{"table", "personnel_atelier"}})) normal.push_back(f["id"]);
  for (const auto& f : appeler("lire_table_module", Json{{"table", "personnel_atelier"}, {"formation", true}}))
    formation.push_back(f["id"]);
  // The records carry no modifie_le, so nothing ranks them and they come out in the order they
  // were restored.
  EXPECT_EQ(normal, (std::vector<std::string>{"vide", "zero", "nul", "absent", "texte", "un", "texte_vrai"}));
  EXPECT_EQ(formation, (std::vector<std::string>{"vrai"}));
  // The home counter must apply the same filter as the list: 7 here, without the training record.
  EXPECT_EQ(appeler("compteurs_accueil", Json::object())["module4"], normal.size());
}

// The ceiling used below is 2^53 - 1. A record already there cannot take a next version number,
// which gives a refusal tied to one entry rather than to the whole batch.
TEST_F(CommandesStore, EnregistrerUnLotDeFiches) {
  // Une fiche au plafond des versions : la seule refusée du lot.
  ASSERT_TRUE(base
                  ->remplacerTablesModules(Json{{"commandes_menuiserie",
                                                 Json::array({Json{{"id", "plafond"},
                                                                   {"version_enregistrement", 9007199254740991ULL}}})}},
                                           "p")
                  .ok());
  auteur = "gerant";
  // The four entries are, in order, a creation, a refusal at the ceiling, a replay of the first
  // operation and a creation without an id. The auteur member is there to show that it has no
  // effect.
  const Json r = appeler("enregistrer_fiches",
                         Json{{"table", "commandes_menuiserie"},
                              {"fiches", Json::array({Json{{"id", "c1"}, {"op_uuid", "op-1"}, {"nom_client", "Ngoma"}},
                                                      Json{{"id", "plafond"}, {"nom_client", "X"}},
                                                      Json{{"id", "c1"}, {"op_uuid", "op-1"}, {"nom_client", "rejoué"}},
                                                      Json{{"nom_client", "Mbemba"}}})},
                              {"auteur", "usurpateur"}});
  // ASSERT rather than EXPECT, here and on the next size, because the lines below index into the
  // reply and would be meaningless with a different shape.
  ASSERT_EQ(r.size(), 1u) << r;
  const Json& resultats = r.at("resultats");
  ASSERT_EQ(resultats.size(), 4u) << r;
  // Une issue par entrée, dans l'ordre : {"fiche": …} ou {"erreur": "…"}, rien d'autre.
  for (const auto& issue : resultats) EXPECT_EQ(issue.size(), 1u) << issue;
  // The reply must be the record as stored, including the fields added by the database, not an
  // echo of what was sent.
  EXPECT_EQ(resultats[0]["fiche"], base->lireUn("commandes_menuiserie", "c1").valeur().value());
  EXPECT_EQ(resultats[0]["fiche"]["version_enregistrement"], 1);
  EXPECT_EQ(resultats[1], (Json{{"erreur", kMessageVersionEpuisee}}));
  EXPECT_EQ(resultats[2], resultats[0]);  // même op_uuid : rien de plus
  EXPECT_EQ(resultats[3]["fiche"]["nom_client"], "Mbemba");
  EXPECT_EQ(resultats[3]["fiche"]["est_formation"], false);
  // Neither the refused entry nor the replay leaves a trace: 1 restore + 2 creations = 3.
  const auto j = journal();
  ASSERT_EQ(j.size(), 3u);  // la restauration, puis deux créations au nom de la session
  EXPECT_EQ(j[1].cible, "commandes_menuiserie:c1");
  // This entry was sent without an id, so the journal target is compared with the id returned in
  // the reply.
  EXPECT_EQ(j[2].cible, "commandes_menuiserie:" + resultats[3]["fiche"]["id"].get<std::string>());
  EXPECT_EQ(j[1].utilisateur, "gerant");
  EXPECT_EQ(j[2].utilisateur, "gerant");

  // En formation : fiches de formation, sans journal.
  const Json f = appeler("enregistrer_fiches", Json{{"table", "commandes_menuiserie"},
                                                    {"fiches", Json::array({Json{{"nom_client", "Essai"}}})},
                                                    {"formation", true}});
  EXPECT_EQ(f["resultats"][0]["fiche"]["est_formation"], true);
  EXPECT_EQ(journal().size(), 3u);
  // An empty batch is accepted and gives an empty list, not an error.
  EXPECT_EQ(appeler("enregistrer_fiches", Json{{"table", "commandes_menuiserie"}, {"fiches", Json::array()}}),
            (Json{{"resultats", Json::array()}}));
}

// Two ways for a whole batch to fail, as opposed to the single refused entry of the previous test.
// In both, the table and the journal must end up as empty as they began.
TEST_F(CommandesStore, LotTropGrandOuPanneDeStockageRienNEstEcrit) {
  Json fiches = Json::array();
  // The <= is deliberate: it builds one record more than the limit, 1001 for a limit of 1000,
  // which is the smallest batch that must be refused.
  for (std::size_t i = 0; i <= kMaxFichesParLot; ++i) fiches.push_back(Json{{"nom_client", "client"}});
  auto r = table.appeler("enregistrer_fiches", Json{{"table", "caisse_menuiserie"}, {"fiches", fiches}});
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.err().code, CodeErreur::Invalide);
  EXPECT_EQ(r.message(), "Lot trop grand : 1001 fiches reçues, au plus 1000 par envoi. Aucune fiche n'a été enregistrée.");
  EXPECT_EQ(appeler("lire_table_module", Json{{"table", "caisse_menuiserie"}}), Json::array());
  EXPECT_TRUE(journal().empty());

  // Le disque refuse la deuxième entrée du journal : la première fiche n'est pas écrite non plus.
  essai::SqlBrut sql(fichier());
  // The first journal insert sees 0 rows and passes; the second sees 1 and aborts. The failure
  // therefore comes after one record has already gone through, which is what puts the single
  // transaction to the test.
  sql.executer("CREATE TRIGGER panne BEFORE INSERT ON journal WHEN (SELECT count(*) FROM journal) >= 1"
               " BEGIN SELECT RAISE(ABORT, 'disque saturé'); END");
  const std::string m = refus("enregistrer_fiches", Json{{"table", "caisse_menuiserie"},
                                                          {"fiches", Json::array({Json::object(), Json::object()})}});
  // rfind with position 0 can only match at the start, so this checks that the message begins with
  // the text.
  EXPECT_EQ(m.rfind("Enregistrement des fiches impossible : ", 0), 0u) << m;
  EXPECT_NE(m.find("Aucune modification n'a été enregistrée."), std::string::npos) << m;
  EXPECT_EQ(appeler("lire_table_module", Json{{"table", "caisse_menuiserie"}}), Json::array());
  // Empty again although the first insert had passed: the rollback removed the journal entry along
  // with its record.
  EXPECT_TRUE(journal().empty());
}

// Follows one set of examples from creation to removal: 5 modules with 3 records each make 15, and
// the removal must report the same 15.
TEST_F(CommandesStore, ExemplesCompteursEtJournal) {
  EXPECT_EQ(appeler("compteurs_accueil", Json::object())["total"], 0);
  EXPECT_EQ(appeler("generer_exemples", Json::object()), (Json{{"nb", 15}}));
  EXPECT_EQ(appeler("compteurs_accueil", Json::object()),
            (Json{{"module1", 3}, {"module2", 3}, {"module3", 3}, {"module4", 3}, {"module5", 3}, {"total", 15}}));
  auteur = "gerant";
  EXPECT_EQ(appeler("effacer_exemples", Json::object()), (Json{{"nb", 15}}));

  const Json recent = appeler("lire_journal_recent", Json::object());
  // Each command adds a single journal entry, whatever the number of records it touches: 2 entries
  // for 30 record changes.
  ASSERT_EQ(recent.size(), 2u);
  // The most recent entry comes first, so index 0 is the removal by "gerant".
  EXPECT_EQ(recent[0]["action"], "EFFACEMENT_EXEMPLES");
  EXPECT_EQ(recent[0]["utilisateur"], "gerant");
  EXPECT_EQ(recent[1]["action"], "GENERATION_EXEMPLES");
  EXPECT_EQ(recent[1]["utilisateur"], "proprietaire");
  std::vector<std::string> membres;
  for (const auto& [cle, _] : recent[0].items()) membres.push_back(cle);
  // Order counts here, not just presence. The expected list is not alphabetical, so the test also
  // requires a Json type that keeps its members in insertion order.
  EXPECT_EQ(membres, (std::vector<std::string>{"id", "horodatage", "utilisateur", "action", "cible", "details",
                                               "hash_precedent", "hash_courant"}));
  EXPECT_EQ(appeler("verifier_journal", Json::object()), (Json{{"intact", true}, {"total", 2}}));

  // With no WHERE clause, the update rewrites every entry without recomputing its hash. The check
  // reports the first broken one, index 0, and total still counts both. An intact journal has no
  // anomalieIndex member, as the reply above shows.
  essai::SqlBrut(fichier()).executer("UPDATE journal SET donnees = json_set(donnees, '$.details', 'nb=1')");
  EXPECT_EQ(appeler("verifier_journal", Json::object()), (Json{{"intact", false}, {"total", 2}, {"anomalieIndex", 0}}));
}

// Covers three kinds of refusal: an argument that is missing, one of the wrong type, and a table
// that is not a module's. The first two are decided by the command table from the declared
// arguments, the last by the command body.
TEST_F(CommandesStore, ArgumentsRefuses) {
  struct Cas {
    const char* commande;
    Json args;
    const char* message;
  };
  // comptes, journal and parametres are used because they are not module tables. The name
  // containing SQL is compared as a whole with the known names, so it matches none and never
  // reaches the database.
  const std::vector<Cas> cas = {
      {"lire_table_module", Json::object(), "Argument manquant : table"},
      {"lire_table_module", Json{{"table", "comptes"}}, "Table de module inconnue : comptes"},
      {"lire_table_module", Json{{"table", "journal"}}, "Table de module inconnue : journal"},
      {"lire_table_module", Json{{"table", "caisse_menuiserie"}, {"formation", "oui"}}, "Argument invalide : formation"},
      {"enregistrer_fiche", Json{{"table", "caisse_menuiserie"}}, "Argument manquant : fiche"},
      {"enregistrer_fiche", Json{{"table", "caisse_menuiserie"}, {"fiche", Json::array()}}, "Argument invalide : fiche"},
      {"enregistrer_fiche", Json{{"table", "parametres"}, {"fiche", Json{{"cle", "structure"}}}},
       "Table de module inconnue : parametres"},
      {"enregistrer_fiches", Json{{"table", "caisse_menuiserie"}}, "Argument manquant : fiches"},
      {"enregistrer_fiches", Json{{"table", "caisse_menuiserie"}, {"fiches", Json::object()}},
       "Argument invalide : fiches"},
      // Un seul élément qui n'est pas un objet refuse tout le lot avant toute écriture.
      {"enregistrer_fiches", Json{{"table", "caisse_menuiserie"}, {"fiches", Json::array({Json::object(), 3})}},
       "Argument invalide : fiches"},
      {"enregistrer_fiches",
       Json{{"table", "caisse_menuiserie"}, {"fiches", Json::array({Json::object()})}, {"formation", 1}},
       "Argument invalide : formation"},
      {"enregistrer_fiches", Json{{"table", "comptes"}, {"fiches", Json::array({Json{{"id", "x"}}})}},
       "Table de module inconnue : comptes"},
      {"supprimer_fiches", Json{{"table", "caisse_menuiserie"}, {"ids", {"a", 2}}}, "Argument invalide : ids"},
      {"supprimer_fiches", Json{{"table", "caisse_menuiserie' OR 1=1 --"}, {"ids", {"a"}}},
       "Table de module inconnue"},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(std::string(c.commande) + " " + c.args.dump());
    // Searches for a fragment, since some cases give only the start of the message.
    EXPECT_NE(refus(c.commande, c.args).find(c.message), std::string::npos);
  }
  EXPECT_TRUE(journal().empty());
  // Read straight from the database, because the bridge refuses to list parametres and comptes.
  EXPECT_EQ(base->lireTout("parametres").valeur(), Json::array());
  EXPECT_EQ(base->lireTout("caisse_menuiserie").valeur(), Json::array());
  EXPECT_EQ(base->lireTout("comptes").valeur(), Json::array());
}

// Uses a second table on the same database, with a resolver that has a fixed author and refuses
// one command by name. This shows that the name of the command reaches the resolver and that its
// refusal stops the body from running.
TEST_F(CommandesStore, LeResolveurPeutRefuserOuImposerLAuteur) {
  TableCommandes gardee;
  // Ce que fera la session : l'auteur vient d'elle, jamais de l'appelant, et peut refuser.
  enregistrerCommandesStore(gardee, *base, [](std::string_view commande, const Json&) -> Resultat<std::string> {
    if (commande == "effacer_exemples") return erreur(CodeErreur::Interdit, "Action réservée au propriétaire.");
    return std::string("session-chef");
  });
  // Un membre `auteur` envoyé, de quelque type, n'est ni lu ni vérifié : il est ignoré.
  const std::pair<const char*, Json> appels[] = {
      {"generer_exemples", Json{{"auteur", "usurpateur"}}},
      {"enregistrer_fiche", Json{{"table", "caisse_menuiserie"}, {"fiche", Json::object()}, {"auteur", 3}}},
  };
  for (const auto& [commande, args] : appels) {
    auto r = gardee.appeler(commande, args);
    ASSERT_TRUE(r.ok()) << commande << " : " << r.message();
    // Checked after each call, while the last journal entry is still the one that call has just
    // written.
    EXPECT_EQ(journal().back().utilisateur, "session-chef") << commande;
  }
  auto r = gardee.appeler("effacer_exemples", Json::object());
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.err().code, CodeErreur::Interdit);
  EXPECT_EQ(r.message(), "Action réservée au propriétaire.");
  // 15 generated examples plus the one saved record make 16.
  EXPECT_EQ(base->compteursAccueil().valeur()["total"], 16);  // rien n'a été effacé
}

TEST_F(CommandesStore, UnePanneDeStockageArriveEnMessageFrancais) {
  essai::SqlBrut sql(fichier());
  // Without a WHEN condition, even the first journal insert fails, so this is the single-record
  // counterpart of the batch failure tested above.
  sql.executer("CREATE TRIGGER panne BEFORE INSERT ON journal BEGIN SELECT RAISE(ABORT, 'disque saturé'); END");
  const std::string m = refus("enregistrer_fiche", Json{{"table", "caisse_menuiserie"}, {"fiche", Json::object()}});
  EXPECT_EQ(m.rfind("Enregistrement de la fiche impossible : ", 0), 0u) << m;
  EXPECT_NE(m.find("Aucune modification n'a été enregistrée."), std::string::npos) << m;
  // The record itself was not at fault, yet it must be absent: a record and its journal entry are
  // written together or not at all.
  EXPECT_EQ(appeler("lire_table_module", Json{{"table", "caisse_menuiserie"}}), Json::array());
}

}  // namespace
}  // namespace korvan
