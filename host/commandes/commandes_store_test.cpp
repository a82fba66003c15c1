/*
 * Drives the store commands through a command table wired to a test database, so each call crosses
 * the argument checks, the author resolver and the handler before it reaches storage. The fixture
 * registers the commands once per test and lends its own author to the resolver; tests then switch
 * author, move the test clock or edit the database directly. Results are checked twice: in the
 * JSON that comes back, and in what the database and its audit journal hold afterwards. Several
 * tests depend on exact order, because clock steps decide the sorting of records and journal
 * positions decide the indexes expected.
 */
#include "host/commandes/commandes_store.h"

#include "core/store/essai_base.h"
#include "host/bridge/table_commandes.h"

namespace korvan {
namespace {

// The resolver lambda captures `this` and reads `auteur` at each call, not at registration. A test
// therefore changes identity by assigning `auteur` between two calls, and the value in place at
// the moment of the call is the one found in the journal.
class CommandesStore : public essai::BaseEssai {
 protected:
  // The parent's SetUp must run first: registration dereferences `base`, and the handlers keep
  // that reference for as long as the table is used.
  void SetUp() override {
    BaseEssai::SetUp();
    // Résolveur d'essai : l'auteur que le test pose, comme la session poserait son compte.
    enregistrerCommandesStore(table, *base,
                              [this](std::string_view, const Json&) -> Resultat<std::string> { return auteur; });
  }
  // For calls that must succeed. A failure is recorded without stopping the test, and a null Json
  // is returned, so the comparisons that follow may fail too; the first message, with the command
  // name, is the one to read.
  Json appeler(std::string_view nom, const Json& args) {
    auto r = table.appeler(nom, args);
    EXPECT_TRUE(r.ok()) << nom << " : " << r.message();
    return r.ok() ? r.valeur() : Json();
  }
  // Mirror of `appeler` for calls that must be refused. An unexpected success gives an empty
  // string, so callers looking for a prefix or a fragment of the message fail as well.
  std::string refus(std::string_view nom, const Json& args) {
    auto r = table.appeler(nom, args);
    EXPECT_FALSE(r.ok()) << nom;
    return r.ok() ? std::string() : r.message();
  }
  TableCommandes table;
  std::string auteur = "proprietaire";
};

// The check goes one way: a name in the list that is not registered fails, but a newly registered
// command missing from the list goes unnoticed. Add the name here when adding a command.
TEST_F(CommandesStore, ToutesLesCommandesSontInscrites) {
  for (const char* nom : {"lire_table_module", "enregistrer_fiche", "enregistrer_fiches", "supprimer_fiches",
                          "compteurs_accueil",
                          "generer_exemples", "effacer_exemples", "lire_journal_recent", "verifier_journal",
                          "journaliser_relance", "dernieres_relances", "lire_champs_module",
                          "argent_atelier", "apercu_liste_module", "creances_clients"})
    EXPECT_TRUE(table.contient(nom)) << nom;
}

TEST_F(CommandesStore, EnregistrerLirePuisSupprimer) {
  const Json f = appeler("enregistrer_fiche",
                         Json{{"table", "caisse_menuiserie"}, {"fiche", Json{{"libelle_operation", "Avance"}}}});
  EXPECT_EQ(f["version_enregistrement"], 1);
  EXPECT_EQ(journal().back().utilisateur, "proprietaire");
  // Gives the second record a later modification time than the first. Without this step both could
  // share the same instant, and the expected order {g, f} would rest on the tie-break instead of
  // the date.
  horloge.avancer(1000);
  auteur = "caissier";
  const Json g = appeler("enregistrer_fiche", Json{{"table", "caisse_menuiserie"},
                                                   {"fiche", Json{{"libelle_operation", "Solde"}}}});
  EXPECT_EQ(journal().back().utilisateur, "caissier");
  const Json essai = appeler("enregistrer_fiche", Json{{"table", "caisse_menuiserie"},
                                                       {"fiche", Json{{"libelle_operation", "Essai"}}},
                                                       {"formation", true}});
  EXPECT_EQ(essai["est_formation"], true);

  // Mode normal : jamais les fiches de formation ; les plus récemment modifiées d'abord.
  EXPECT_EQ(appeler("lire_table_module", Json{{"table", "caisse_menuiserie"}}), Json::array({g, f}));
  // An explicit false must give the same list as leaving the argument out, since the handler's
  // flag is true only for a boolean true.
  EXPECT_EQ(appeler("lire_table_module", Json{{"table", "caisse_menuiserie"}, {"formation", false}}),
            Json::array({g, f}));
  EXPECT_EQ(appeler("lire_table_module", Json{{"table", "caisse_menuiserie"}, {"formation", true}}),
            Json::array({essai}));

  auteur = "chef";
  // One of the two ids does not exist, yet the answer is 2: `nb` follows the ids requested, not
  // the rows actually found. The read that follows shows that only `f` has gone.
  EXPECT_EQ(appeler("supprimer_fiches", Json{{"table", "caisse_menuiserie"}, {"ids", {f["id"], "absent"}}}),
            (Json{{"nb", 2}}));
  EXPECT_EQ(appeler("lire_table_module", Json{{"table", "caisse_menuiserie"}}), Json::array({g}));
  EXPECT_EQ(journal().back().action, "SUPPRESSION_GROUPEE");
  EXPECT_EQ(journal().back().utilisateur, "chef");
}

// Le formulaire envoie la version lue à son ouverture : une fiche changée depuis n'est pas
// écrasée, la réponse porte le conflit mis en attente.
TEST_F(CommandesStore, UneModificationSurUneVersionPerimeeRendLeConflit) {
  const Json v1 = appeler("enregistrer_fiche", Json{{"table", "caisse_menuiserie"}, {"fiche", Json{{"montant_entree", 1}}}});
  const std::string id = v1["id"];
  auteur = "operateur1";
  // The form was opened on version 1 and the stored record is still at version 1, so the write
  // passes and the version becomes 2.
  const Json v2 = appeler("enregistrer_fiche", Json{{"table", "caisse_menuiserie"},
                                                    {"fiche", Json{{"id", id}, {"montant_entree", 2}}},
                                                    {"versionBase", 1}});
  EXPECT_EQ(v2["version_enregistrement"], 2);
  auteur = "proprietaire";
  // Same base version 1, but the stored record is now at 2: the write is held back. The command
  // still succeeds, which is why this goes through `appeler` and not `refus`; a caller has to look
  // for `conflit` in the answer to know that nothing was saved.
  const Json r = appeler("enregistrer_fiche", Json{{"table", "caisse_menuiserie"},
                                                   {"fiche", Json{{"id", id}, {"montant_entree", 3}}},
                                                   {"versionBase", 1}});
  EXPECT_EQ(r["message"], "Conflit détecté : choisissez la version dans la fenêtre de résolution.");
  EXPECT_EQ(r["conflit"]["source"], "poste");
  EXPECT_EQ(r["conflit"]["local"]["montant_entree"], 3);
  // `distant` is the whole stored record, while `local` carries the value just submitted (3). The
  // missing top-level `id` checked next is what separates a conflict answer from a saved record.
  EXPECT_EQ(r["conflit"]["distant"], v2);
  EXPECT_FALSE(r.contains("id"));
  EXPECT_EQ(base->lireUn("caisse_menuiserie", id).valeur(), v2);
  // The last journal entry still belongs to the previous author: a conflict put on hold does not
  // add an entry in the name of the one who submitted it.
  EXPECT_EQ(journal().back().utilisateur, "operateur1");
}

TEST_F(CommandesStore, LaListeSeLitParPagesDansLeMemeOrdre) {
  // Des instants de modification égaux (même milliseconde) et une fiche de formation au milieu :
  // les pages mises bout à bout sont la lecture entière, sans doublon ni oubli.
  for (int i = 0; i < 8; ++i) {
    // The clock stands still for i = 1, 4 and 7, which gives the equal-time groups {0,1}, {2},
    // {3,4}, {5}, {6,7}. Record 4, the training one, shares its instant with record 3, so the
    // filter is also exercised inside a tie.
    if (i % 3 != 1) horloge.avancer(1);
    appeler("enregistrer_fiche", Json{{"table", "caisse_menuiserie"},
                                      {"fiche", Json{{"libelle_operation", "Ligne " + std::to_string(i)}}},
                                      {"formation", i == 4}});
  }
  const Json entiere = appeler("lire_table_module", Json{{"table", "caisse_menuiserie"}});
  ASSERT_EQ(entiere.size(), 7u);
  // With 7 records, a limit of 1 cuts inside the ties, 3 gives pages of 3, 3 and 1, 7 matches the
  // list exactly, and 50 exceeds it.
  for (const std::int64_t limite : {1, 3, 7, 50}) {
    SCOPED_TRACE(limite);
    Json lues = Json::array();
    Json args{{"table", "caisse_menuiserie"}, {"limite", limite}};
    // The bound turns a `suite` that would never become null into a failed comparison instead of
    // an endless loop. Even a limit of 1 needs far fewer than 20 pages for 7 records.
    for (int pages = 0; pages < 20; ++pages) {
      const Json page = appeler("lire_table_module", args);
      for (const auto& f : page["fiches"]) lues.push_back(f);
      if (page["suite"].is_null()) break;
      // `suite` is passed back untouched as `apres`; the test does not build or interpret the
      // position itself.
      args["apres"] = page["suite"];
    }
    EXPECT_EQ(lues, entiere);
  }
  // La révision de la première page : « inchangé » tant que rien n'est écrit, puis une nouvelle
  // après une écriture ou une suppression, même d'une fiche de formation ; une écriture ailleurs
  // peut la changer aussi (une relecture de trop, jamais une de moins).
  const Json premiere = appeler("lire_table_module", Json{{"table", "caisse_menuiserie"}, {"limite", 3}});
  const Json revision = premiere["revision"];
  ASSERT_TRUE(revision.is_string());
  // No `apres` here: the handler serves a page with `apres` before it looks at `siRevision`, so
  // the "unchanged" answer exists for a first page only.
  const Json si{{"table", "caisse_menuiserie"}, {"limite", 3}, {"siRevision", revision}};
  EXPECT_EQ(appeler("lire_table_module", si), (Json{{"inchange", true}, {"revision", revision}}));
  appeler("enregistrer_fiche", Json{{"table", "caisse_menuiserie"}, {"fiche", Json{{"libelle_operation", "x"}}}, {"formation", true}});
  const Json apresEcriture = appeler("lire_table_module", si);
  EXPECT_FALSE(apresEcriture.contains("inchange"));
  EXPECT_NE(apresEcriture["revision"], revision);
  // The training record changed the revision but not the normal list, so the first page comes back
  // in full with the same three records as before.
  EXPECT_EQ(apresEcriture["fiches"], Json(std::vector<Json>(entiere.begin(), entiere.begin() + 3)));
  const Json r2 = apresEcriture["revision"];
  // The id does not exist and no row disappears, yet the revision must still move: a needless
  // reread is accepted, a missed one is not.
  appeler("supprimer_fiches", Json{{"table", "caisse_menuiserie"}, {"ids", {"absent"}}});
  EXPECT_NE(appeler("lire_table_module", Json{{"table", "caisse_menuiserie"}, {"limite", 3}})["revision"], r2);

  // Two training records are expected: the one written at i = 4 and the "x" written to move the
  // revision. Both fit under the limit of 5, so `suite` is null.
  const Json formation = appeler("lire_table_module", Json{{"table", "caisse_menuiserie"}, {"formation", true}, {"limite", 5}});
  EXPECT_EQ(formation["fiches"].size(), 2u);
  EXPECT_TRUE(formation["suite"].is_null());
  // Suite mal formée, limite hors bornes : refus sans lecture.
  for (const Json& args : {Json{{"table", "caisse_menuiserie"}, {"limite", 0}},
                           Json{{"table", "caisse_menuiserie"}, {"limite", 10001}},
                           Json{{"table", "caisse_menuiserie"}, {"limite", -3}},
                           Json{{"table", "caisse_menuiserie"}, {"limite", 2}, {"apres", "abc"}},
                           Json{{"table", "caisse_menuiserie"}, {"limite", 2}, {"apres", "12a|x"}},
                           Json{{"table", "caisse_menuiserie"}, {"limite", 2}, {"apres", "9999999999999999999|x"}}}) {
    // `rfind(prefix, 0) == 0` is a "starts with" test. The limits 0, 10001 and -3 are stopped by
    // the handler, whose range is 1 to 10000; the malformed `apres` values are refused by the page
    // read. The last one, 9999999999999999999, is all digits but exceeds the signed 64-bit maximum
    // of 9223372036854775807.
    EXPECT_EQ(refus("lire_table_module", args).rfind("Argument invalide : ", 0), 0u) << args.dump();
  }
}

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
  // The order matters as well as the content: the seven records come back in the order of the
  // restored array. The text "true" and the number 1 stay on the normal side, as no conversion to
  // boolean takes place.
  EXPECT_EQ(normal, (std::vector<std::string>{"vide", "zero", "nul", "absent", "texte", "un", "texte_vrai"}));
  EXPECT_EQ(formation, (std::vector<std::string>{"vrai"}));
  // The home counter must apply the same rule as the list. If the two filters drifted apart, the
  // total displayed would no longer match the records shown.
  EXPECT_EQ(appeler("compteurs_accueil", Json::object())["module4"], normal.size());
}

TEST_F(CommandesStore, EnregistrerUnLotDeFiches) {
  // Une fiche au plafond des versions : la seule refusée du lot.
  ASSERT_TRUE(base
                  ->remplacerTablesModules(Json{{"commandes_menuiserie",
                                                 Json::array({Json{{"id", "plafond"},
                                                                   {"version_enregistrement", 9007199254740991ULL}}})}},
                                           "p")
                  .ok());
  auteur = "gerant";
  // Four entries, four situations: a creation, a record already at version 9007199254740991 (2^53
  // - 1) that cannot go higher, a replay of the first `op_uuid` with another name, and a creation
  // without an id. The `auteur` member is there to show that it has no effect.
  const Json r = appeler("enregistrer_fiches",
                         Json{{"table", "commandes_menuiserie"},
                              {"fiches", Json::array({Json{{"id", "c1"}, {"op_uuid", "op-1"}, {"nom_client", "Ngoma"}},
                                                      Json{{"id", "plafond"}, {"nom_client", "X"}},
                                                      Json{{"id", "c1"}, {"op_uuid", "op-1"}, {"nom_client", "rejoué"}},
                                                      Json{{"nom_client", "Mbemba"}}})},
                              {"auteur", "usurpateur"}});
  ASSERT_EQ(r.size(), 1u) << r;
  const Json& resultats = r.at("resultats");
  ASSERT_EQ(resultats.size(), 4u) << r;
  // Une issue par entrée, dans l'ordre : {"fiche": …} ou {"erreur": "…"}, rien d'autre.
  for (const auto& issue : resultats) EXPECT_EQ(issue.size(), 1u) << issue;
  EXPECT_EQ(resultats[0]["fiche"], base->lireUn("commandes_menuiserie", "c1").valeur().value());
  EXPECT_EQ(resultats[0]["fiche"]["version_enregistrement"], 1);
  // The refusal sits at index 1, the place of the entry that caused it, so an import can match
  // each message to its source line. The entries after it are still processed.
  EXPECT_EQ(resultats[1], (Json{{"erreur", kMessageVersionEpuisee}}));
  EXPECT_EQ(resultats[2], resultats[0]);  // même op_uuid : rien de plus
  EXPECT_EQ(resultats[3]["fiche"]["nom_client"], "Mbemba");
  EXPECT_EQ(resultats[3]["fiche"]["est_formation"], false);
  const auto j = journal();
  // The refused entry and the replay leave no trace: 1 restoration + 2 creations = 3 entries.
  ASSERT_EQ(j.size(), 3u);  // la restauration, puis deux créations au nom de la session
  EXPECT_EQ(j[1].cible, "commandes_menuiserie:c1");
  EXPECT_EQ(j[2].cible, "commandes_menuiserie:" + resultats[3]["fiche"]["id"].get<std::string>());
  EXPECT_EQ(j[1].utilisateur, "gerant");
  EXPECT_EQ(j[2].utilisateur, "gerant");

  // En formation : fiches de formation, sans journal.
  const Json f = appeler("enregistrer_fiches", Json{{"table", "commandes_menuiserie"},
                                                    {"fiches", Json::array({Json{{"nom_client", "Essai"}}})},
                                                    {"formation", true}});
  EXPECT_EQ(f["resultats"][0]["fiche"]["est_formation"], true);
  EXPECT_EQ(journal().size(), 3u);
  // An empty batch is a success with an empty list, not an invalid argument.
  EXPECT_EQ(appeler("enregistrer_fiches", Json{{"table", "commandes_menuiserie"}, {"fiches", Json::array()}}),
            (Json{{"resultats", Json::array()}}));
}

TEST_F(CommandesStore, LotTropGrandOuPanneDeStockageRienNEstEcrit) {
  Json fiches = Json::array();
  // `<=` is intended: it builds kMaxFichesParLot + 1 records, that is 1001 for a maximum of 1000,
  // the smallest batch that must be refused.
  for (std::size_t i = 0; i <= kMaxFichesParLot; ++i) fiches.push_back(Json{{"nom_client", "client"}});
  auto r = table.appeler("enregistrer_fiches", Json{{"table", "caisse_menuiserie"}, {"fiches", fiches}});
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.err().code, CodeErreur::Invalide);
  EXPECT_EQ(r.message(), "Lot trop grand : 1001 fiches reçues, au plus 1000 par envoi. Aucune fiche n'a été enregistrée.");
  EXPECT_EQ(appeler("lire_table_module", Json{{"table", "caisse_menuiserie"}}), Json::array());
  EXPECT_TRUE(journal().empty());

  // Le disque refuse la deuxième entrée du journal : la première fiche n'est pas écrite non plus.
  essai::SqlBrut sql(fichier());
  // The trigger counts the rows already present: the first insert sees 0 and passes, the second
  // sees 1 and aborts. The failure thus comes after a first record has been handled, which is what
  // proves that the whole batch is rolled back.
  sql.executer("CREATE TRIGGER panne BEFORE INSERT ON journal WHEN (SELECT count(*) FROM journal) >= 1"
               " BEGIN SELECT RAISE(ABORT, 'disque saturé'); END");
  const std::string m = refus("enregistrer_fiches", Json{{"table", "caisse_menuiserie"},
                                                          {"fiches", Json::array({Json::object(), Json::object()})}});
  EXPECT_EQ(m.rfind("Enregistrement des fiches impossible : ", 0), 0u) << m;
  EXPECT_NE(m.find("Aucune modification n'a été enregistrée."), std::string::npos) << m;
  EXPECT_EQ(appeler("lire_table_module", Json{{"table", "caisse_menuiserie"}}), Json::array());
  EXPECT_TRUE(journal().empty());
}

TEST_F(CommandesStore, ExemplesCompteursEtJournal) {
  EXPECT_EQ(appeler("compteurs_accueil", Json::object())["total"], 0);
  // 15 is 3 examples for each of the 5 modules, as the detailed counters confirm just below.
  EXPECT_EQ(appeler("generer_exemples", Json::object()), (Json{{"nb", 15}}));
  EXPECT_EQ(appeler("compteurs_accueil", Json::object()),
            (Json{{"module1", 3}, {"module2", 3}, {"module3", 3}, {"module4", 3}, {"module5", 3}, {"total", 15}}));
  auteur = "gerant";
  EXPECT_EQ(appeler("effacer_exemples", Json::object()), (Json{{"nb", 15}}));

  const Json recent = appeler("lire_journal_recent", Json::object());
  // Generation and deletion each write a single entry for their 15 records, and the newest comes
  // first in the list.
  ASSERT_EQ(recent.size(), 2u);
  EXPECT_EQ(recent[0]["action"], "EFFACEMENT_EXEMPLES");
  EXPECT_EQ(recent[0]["utilisateur"], "gerant");
  EXPECT_EQ(recent[1]["action"], "GENERATION_EXEMPLES");
  EXPECT_EQ(recent[1]["utilisateur"], "proprietaire");
  std::vector<std::string> membres;
  for (const auto& [cle, _] : recent[0].items()) membres.push_back(cle);
  // Compares the order of the members too, not just their presence; the expected order is not
  // alphabetical, so it relies on Json keeping members in their stored order.
  EXPECT_EQ(membres, (std::vector<std::string>{"id", "horodatage", "utilisateur", "action", "cible", "details",
                                               "hash_precedent", "hash_courant"}));
  EXPECT_EQ(appeler("verifier_journal", Json::object()), (Json{{"intact", true}, {"total", 2}}));

  // Rewrites `details` in both rows without updating the hashes they carry. The check reports the
  // first broken entry, index 0, and still counts both.
  essai::SqlBrut(fichier()).executer("UPDATE journal SET donnees = json_set(donnees, '$.details', 'nb=1')");
  EXPECT_EQ(appeler("verifier_journal", Json::object()), (Json{{"intact", false}, {"total", 2}, {"anomalieIndex", 0}}));
}

TEST_F(CommandesStore, LeJournalSeVerifieParEtapes) {
  // Dix entrées, certaines à la même milliseconde : les étapes, quelle que soit leur taille,
  // donnent la vérification entière ; une altération est trouvée à sa place, le total reste juste.
  for (int i = 0; i < 10; ++i) {
    // The clock moves at i = 0, 3, 6 and 9 only, so the entries share instants in groups of three,
    // then one alone. A step that resumed by time alone would skip or repeat entries inside a
    // group.
    if (i % 3 == 0) horloge.avancer(1);
    ASSERT_TRUE(base->ajouterEntreeJournal("p", "MAJ_PARAMETRES", "structure", std::to_string(i)).ok());
  }
  // Follows `reprise` from step to step until it is null, and returns the last answer with the
  // running totals. `reprise` is removed from that answer so that it can be compared directly with
  // a full verification, which does not have this member. The bound of 40 stops a chain that would
  // not end.
  const auto parEtapes = [&](std::int64_t limite) {
    Json args{{"limite", limite}};
    Json etape;
    std::vector<std::size_t> progression;
    for (int n = 0; n < 40; ++n) {
      etape = appeler("verifier_journal", args);
      progression.push_back(etape["total"].get<std::size_t>());
      if (etape["reprise"].is_null()) break;
      args["reprise"] = etape["reprise"];
    }
    etape.erase("reprise");
    return std::pair{etape, progression};
  };
  for (const std::int64_t limite : {1, 3, 10, 100}) {
    SCOPED_TRACE(limite);
    const auto [fin, progression] = parEtapes(limite);
    EXPECT_EQ(fin, appeler("verifier_journal", Json::object()));
    EXPECT_EQ(fin, (Json{{"intact", true}, {"total", 10}}));
    // A full step cannot tell that it was the last, so an exact multiple costs one more, empty
    // step. For 10 entries: limit 1 gives 11 steps, 3 gives 4 (3, 3, 3, 1), 10 gives 2, and 100
    // gives 1.
    EXPECT_EQ(progression.size(), static_cast<std::size_t>(10 / limite + 1)) << Json(progression).dump();
  }
  essai::SqlBrut(fichier()).executer(
      "UPDATE journal SET donnees = json_set(donnees, '$.utilisateur', 'x') WHERE json_extract(donnees, '$.details') = '6'");
  const Json attendu{{"intact", false}, {"total", 10}, {"anomalieIndex", 6}};
  EXPECT_EQ(appeler("verifier_journal", Json::object()), attendu);
  // The anomaly must survive the steps that follow it. With a limit of 4, entry 6 is read in the
  // second step, and its index has to travel through `reprise` to the final answer while the count
  // goes on to 10.
  for (const std::int64_t limite : {1, 4, 10}) EXPECT_EQ(parEtapes(limite).first, attendu) << limite;

  // Une reprise mal formée ou incohérente est refusée.
  const Json bonne = appeler("verifier_journal", Json{{"limite", 2}})["reprise"];
  for (const auto& [cle, valeur] : std::vector<std::pair<std::string, Json>>{
           {"attendu", "ABC"}, {"attendu", std::string(64, 'G')}, {"index", -1}, {"index", "2"}, {"id", 3},
           {"anomalieIndex", 5}}) {
    Json reprise = bonne;
    // One member is altered at a time on a fresh copy of a valid `reprise`, so each refusal can be
    // traced to that member. An `anomalieIndex` of 5 is incoherent rather than malformed: only 2
    // entries had been read at that point.
    reprise[cle] = valeur;
    EXPECT_EQ(refus("verifier_journal", Json{{"limite", 2}, {"reprise", reprise}}), "Argument invalide : reprise") << cle;
  }
  EXPECT_EQ(refus("verifier_journal", Json{{"limite", 0}}), "Argument invalide : limite");
}

TEST_F(CommandesStore, ArgumentsRefuses) {
  // `message` is a fragment to be found in the refusal, not necessarily its full text.
  struct Cas {
    const char* commande;
    Json args;
    const char* message;
  };
  // The numeric cases sit right at the edge: 501 is one above the preview maximum of 500, and
  // 9007199254740992 (2^53) is one above the highest version a record can hold. The tables
  // `comptes`, `journal` and `parametres` are refused because they do not belong to a module, and
  // this lookup runs before the handler calls the database.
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
      {"enregistrer_fiche", Json{{"table", "caisse_menuiserie"}, {"fiche", Json{{"id", "a"}}}, {"versionBase", -1}},
       "Argument invalide : versionBase"},
      {"enregistrer_fiche",
       Json{{"table", "caisse_menuiserie"}, {"fiche", Json{{"id", "a"}}}, {"versionBase", 9007199254740992LL}},
       "Argument invalide : versionBase"},
      {"enregistrer_fiche", Json{{"table", "caisse_menuiserie"}, {"fiche", Json{{"id", "a"}}}, {"versionBase", "1"}},
       "Argument invalide : versionBase"},
      {"supprimer_fiches", Json{{"table", "caisse_menuiserie"}, {"ids", {"a", 2}}}, "Argument invalide : ids"},
      {"supprimer_fiches", Json{{"table", "caisse_menuiserie' OR 1=1 --"}, {"ids", {"a"}}},
       "Table de module inconnue"},
      {"apercu_liste_module", Json{{"table", "caisse_menuiserie"}}, "Argument manquant : limite"},
      {"apercu_liste_module", Json{{"table", "caisse_menuiserie"}, {"limite", 0}}, "Argument invalide : limite"},
      {"apercu_liste_module", Json{{"table", "caisse_menuiserie"}, {"limite", 501}}, "Argument invalide : limite"},
      {"apercu_liste_module", Json{{"table", "caisse_menuiserie"}, {"limite", 5}, {"sens", "haut"}},
       "Argument invalide : sens"},
      {"apercu_liste_module", Json{{"table", "caisse_menuiserie"}, {"limite", 5}, {"tri", "libelle_operation"}},
       "Argument invalide : tri"},
      {"apercu_liste_module", Json{{"table", "comptes"}, {"limite", 5}}, "Table de module inconnue : comptes"},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(std::string(c.commande) + " " + c.args.dump());
    EXPECT_NE(refus(c.commande, c.args).find(c.message), std::string::npos);
  }
  // Checked once after all the cases, so a single refusal that had written something would show
  // here, including in the tables that are not open to these commands.
  EXPECT_TRUE(journal().empty());
  EXPECT_EQ(base->lireTout("parametres").valeur(), Json::array());
  EXPECT_EQ(base->lireTout("caisse_menuiserie").valeur(), Json::array());
  EXPECT_EQ(base->lireTout("comptes").valeur(), Json::array());
}

TEST_F(CommandesStore, LeResolveurPeutRefuserOuImposerLAuteur) {
  // A second table on the same database, with its own resolver: the fixture's `auteur` plays no
  // part in the calls made through `gardee`.
  TableCommandes gardee;
  // Ce que fera la session : l'auteur vient d'elle, jamais de l'appelant, et peut refuser.
  enregistrerCommandesStore(gardee, *base, [](std::string_view commande, const Json&) -> Resultat<std::string> {
    // The resolver receives the command name, which lets it refuse one command and accept the
    // others. Its error comes back with code and message unchanged, and the handler is not run.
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
    EXPECT_EQ(journal().back().utilisateur, "session-chef") << commande;
  }
  auto r = gardee.appeler("effacer_exemples", Json::object());
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.err().code, CodeErreur::Interdit);
  EXPECT_EQ(r.message(), "Action réservée au propriétaire.");
  // 15 generated examples plus the one record saved above. The count is read straight from the
  // database, without going through either table.
  EXPECT_EQ(base->compteursAccueil().valeur()["total"], 16);  // rien n'a été effacé
}

TEST_F(CommandesStore, UnePanneDeStockageArriveEnMessageFrancais) {
  essai::SqlBrut sql(fichier());
  // Without a WHEN clause, the very first journal insert fails. The record itself could have been
  // stored, but it must not remain without its journal entry, so the final read expects an empty
  // list.
  sql.executer("CREATE TRIGGER panne BEFORE INSERT ON journal BEGIN SELECT RAISE(ABORT, 'disque saturé'); END");
  const std::string m = refus("enregistrer_fiche", Json{{"table", "caisse_menuiserie"}, {"fiche", Json::object()}});
  EXPECT_EQ(m.rfind("Enregistrement de la fiche impossible : ", 0), 0u) << m;
  EXPECT_NE(m.find("Aucune modification n'a été enregistrée."), std::string::npos) << m;
  EXPECT_EQ(appeler("lire_table_module", Json{{"table", "caisse_menuiserie"}}), Json::array());
}

}  // namespace
}  // namespace korvan
