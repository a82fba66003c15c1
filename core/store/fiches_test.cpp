/*
 * Checks how the store writes, deletes, merges and restores records, and what it leaves behind
 * when a write fails. Tests act through the public database calls, then compare the stored record,
 * the tombstone list and the journal, since one operation may touch all three. Time comes from a
 * clock that tests move by hand, which makes the expected dates exact. Failures are provoked by
 * SQL triggers set through a separate SqlBrut handle, and the contents are read before and after
 * to show that the whole transaction was undone. The batch tests hold the grouped calls to the
 * same results as record-by-record work.
 */
#include <memory>
#include <optional>
#include <regex>
#include <set>

#include "core/store/base_donnees.h"
#include "core/store/essai_base.h"

namespace korvan {
namespace {

using essai::BaseEssai;
using essai::SqlBrut;

// Module table used by nearly all tests; caisse_menuiserie serves when a test needs a second one.
constexpr const char* kT = "commandes_menuiserie";

// Accepts lowercase hexadecimal only, with 4 at the head of the third group and 8, 9, a or b at
// the head of the fourth. The pattern is static so that it is compiled once.
bool estUuidV4(const std::string& s) {
  static const std::regex motif("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
  return std::regex_match(s, motif);
}

// Keeps the order of the list, which several tests check. A tombstone without an id gives an empty
// string instead of disappearing, so positions still match.
std::vector<std::string> ids(const Json& tombstones) {
  std::vector<std::string> r;
  for (const auto& t : tombstones) r.push_back(t.value("id", ""));
  return r;
}

// --- Écriture (upsert) -------------------------------------------------------------------------

TEST_F(BaseEssai, PremiereEcritureCreeLaVersion1EtJournaliseCreation) {
  // Neither id nor op_uuid is given, so both must be generated.
  const Json f = ecrire(kT, Json{{"nom_client", "M. Ngoma"}, {"quantite", 2}}, "gerant");
  ASSERT_TRUE(f.is_object());
  EXPECT_TRUE(estUuidV4(f["id"])) << f["id"];
  EXPECT_TRUE(estUuidV4(f["op_uuid"])) << f["op_uuid"];
  EXPECT_EQ(f["version_enregistrement"], 1);
  EXPECT_EQ(f["cree_le"], "2026-11-29T10:00:00.000Z");
  EXPECT_EQ(f["modifie_le"], "2026-11-29T10:00:00.000Z");
  EXPECT_EQ(f["est_formation"], false);
  // Les champs donnés d'abord, dans leur ordre, puis la tenue de la fiche.
  std::vector<std::string> membres;
  for (const auto& [cle, _] : f.items()) membres.push_back(cle);
  // This holds only because Json keeps insertion order; a type that sorts its keys would put
  // cree_le first.
  EXPECT_EQ(membres, (std::vector<std::string>{"nom_client", "quantite", "id", "op_uuid", "version_enregistrement",
                                               "cree_le", "modifie_le", "est_formation"}));
  // The returned record must equal what is read back from the table, not just resemble it.
  EXPECT_EQ(fiche(kT, f["id"].get<std::string>()), f);
  const auto j = journal();
  ASSERT_EQ(j.size(), 1u);
  EXPECT_EQ(j[0].utilisateur, "gerant");
  EXPECT_EQ(j[0].action, "CREATION");
  EXPECT_EQ(j[0].cible, std::string(kT) + ":" + f["id"].get<std::string>());
  EXPECT_EQ(j[0].details, "version=1");
}

TEST_F(BaseEssai, MemeOpUuidDeuxFoisNEcritQuUneVersion) {
  const Json p{{"id", "c1"}, {"op_uuid", "op-1"}, {"nom_client", "A"}};
  const Json premiere = ecrire(kT, p);
  // Moving the clock makes a wrong rewrite visible: modifie_le would differ from the first result
  // even if the contents were the same.
  horloge.avancer(5000);
  // Même opération rejouée, même avec un contenu différent : la fiche stockée revient telle quelle.
  const Json seconde = ecrire(kT, Json{{"id", "c1"}, {"op_uuid", "op-1"}, {"nom_client", "B"}});
  EXPECT_EQ(seconde, premiere);
  EXPECT_EQ(fiche(kT, "c1"), premiere);
  EXPECT_EQ(journal().size(), 1u);
}

// The first pass lets the store generate each op_uuid, the second supplies op-a and then op-b. In
// both, the second write must count as a new operation and give version 2.
TEST_F(BaseEssai, DeuxEcrituresDonnentVersions1Et2EtGardentCreeLe) {
  // Sans op_uuid, puis avec un op_uuid différent : deux versions à chaque fois.
  for (const Json& op2 : {Json(nullptr), Json("op-b")}) {
    SCOPED_TRACE(op2.dump());
    const std::string id = op2.is_null() ? "sans" : "avec";
    Json p{{"id", id}, {"nom_client", "A"}, {"observations", "x"}};
    if (!op2.is_null()) p["op_uuid"] = "op-a";
    const Json v1 = ecrire(kT, p, "a");
    // 60000 ms after 10:00:00 gives the 10:01:00 expected in modifie_le, while cree_le keeps the
    // first time.
    horloge.avancer(60000);
    Json p2{{"id", id}, {"nom_client", "B"}};
    if (!op2.is_null()) p2["op_uuid"] = op2;
    const Json v2 = ecrire(kT, p2, "b");
    EXPECT_EQ(v2["version_enregistrement"], 2);
    EXPECT_EQ(v2["cree_le"], v1["cree_le"]);
    EXPECT_EQ(v2["modifie_le"], "2026-11-29T10:01:00.000Z");
    EXPECT_EQ(v2["nom_client"], "B");
    EXPECT_EQ(v2["observations"], "x");  // champ non fourni : valeur gardée
    if (!op2.is_null()) {
      EXPECT_EQ(v2["op_uuid"], "op-b");
    }
    EXPECT_NE(v2["op_uuid"], v1["op_uuid"]);
    const auto j = journal();
    // The journal grows across the two passes, to 2 entries and then 4, so only the last two
    // belong to the current pass.
    ASSERT_GE(j.size(), 2u);
    EXPECT_EQ(j[j.size() - 2].action, "CREATION");
    EXPECT_EQ(j[j.size() - 1].action, "MODIFICATION");
    EXPECT_EQ(j[j.size() - 1].utilisateur, "b");
    EXPECT_EQ(j[j.size() - 1].details, "version=2");
    // Without this reset the second pass would start at 10:01:00 and its expected modifie_le would
    // be wrong.
    horloge.regler(essai::kT0);
  }
}

TEST_F(BaseEssai, LaTenueFournieParLEcrivainEstIgnoree) {
  ecrire(kT, Json{{"id", "c1"}, {"est_exemple", true}, {"extra", {1, 2}}});
  horloge.avancer(1000);
  // Every bookkeeping member is given a false value along with one real change, so the result
  // shows which of them the store takes from the writer.
  const Json f = ecrire(kT, Json{{"id", "c1"},
                                 {"version_enregistrement", 41},
                                 {"cree_le", "1999-01-01T00:00:00.000Z"},
                                 {"modifie_le", "1999-01-01T00:00:00.000Z"},
                                 {"est_formation", true},
                                 {"nouveau", "n"}});
  // Computed from the stored version, 1 + 1 = 2; the 41 sent by the writer plays no part.
  EXPECT_EQ(f["version_enregistrement"], 2);
  EXPECT_EQ(f["cree_le"], "2026-11-29T10:00:00.000Z");
  EXPECT_EQ(f["modifie_le"], "2026-11-29T10:00:01.000Z");
  EXPECT_EQ(f["est_formation"], false);  // le drapeau de l'appel décide
  EXPECT_EQ(f["est_exemple"], true);     // gardé tant que l'écrivain ne le change pas
  EXPECT_EQ(f["extra"], Json({1, 2}));   // membre inconnu des définitions : gardé
  EXPECT_EQ(f["nouveau"], "n");
}

TEST_F(BaseEssai, IdentifiantsVidesOuNumeriques) {
  // An empty id or op_uuid is treated like an absent one and replaced by a generated value.
  const Json vide = ecrire(kT, Json{{"id", ""}, {"op_uuid", ""}});
  EXPECT_TRUE(estUuidV4(vide["id"]));
  EXPECT_TRUE(estUuidV4(vide["op_uuid"]));
  // A numeric id becomes text, so the record written with 42 is then found under "42".
  const Json nombre = ecrire(kT, Json{{"id", 42}});
  EXPECT_EQ(nombre["id"], "42");
  EXPECT_EQ(fiche(kT, "42")["version_enregistrement"], 1);
}

TEST_F(BaseEssai, EcritureEnFormationVersionneSansJournalNiTombstone) {
  // Deleting an id that was never stored still leaves a tombstone, which gives the training write
  // below something it must not remove.
  ASSERT_TRUE(base->supprimerFiches(kT, {"f1"}, "p").ok());
  const auto avant = journal().size();
  const Json f = ecrire(kT, Json{{"id", "f1"}, {"nom_client", "Essai"}}, "p", true);
  EXPECT_EQ(f["version_enregistrement"], 1);
  EXPECT_EQ(f["est_formation"], true);
  // Training records are versioned like the others: the second write finds version 1 and gives 2.
  EXPECT_EQ(ecrire(kT, Json{{"id", "f1"}}, "p", true)["version_enregistrement"], 2);
  EXPECT_EQ(journal().size(), avant);
  EXPECT_EQ(ids(tombstones()), std::vector<std::string>{"f1"});  // le tombstone reste
}

TEST_F(BaseEssai, ReecrireUneFicheSupprimeeRetireSonTombstoneEtRepartDe1) {
  ecrire(kT, Json{{"id", "a"}});
  // Brings the record to version 2, so that a restart at 1 after the deletion can be told from a
  // continued count, which would give 3.
  ecrire(kT, Json{{"id", "a"}});
  ASSERT_TRUE(base->supprimerFiches(kT, {"a", "b"}, "p").ok());
  ASSERT_TRUE(base->supprimerFiches("caisse_menuiserie", {"a"}, "p").ok());
  const Json f = ecrire(kT, Json{{"id", "a"}});
  EXPECT_EQ(f["version_enregistrement"], 1);
  EXPECT_EQ(journal().back().action, "CREATION");
  // Seul le tombstone de (table, id) part ; celui du même id dans une autre table reste.
  const Json t = tombstones();
  // The three tombstones were (kT, a), (kT, b) and (caisse_menuiserie, a); writing a in kT removes
  // only the first, and the other two keep their order.
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[0]["table"], kT);
  EXPECT_EQ(t[0]["id"], "b");
  EXPECT_EQ(t[1]["table"], "caisse_menuiserie");
  EXPECT_EQ(t[1]["id"], "a");
}

TEST_F(BaseEssai, EcritureRefuseeSansRienEcrire) {
  // All four calls run before the first check, so the empty journal tested at the end covers them
  // all.
  const std::vector<std::pair<Resultat<Json>, const char*>> cas = [&] {
    std::vector<std::pair<Resultat<Json>, const char*>> v;
    // comptes exists and can be read with lireTout, but it is not a module table, so writing
    // records to it is refused like an unknown name.
    v.emplace_back(base->enregistrerFiche("comptes", Json{{"id", "x"}}, "p"), "Table de module inconnue");
    v.emplace_back(base->enregistrerFiche("inconnue", Json{{"id", "x"}}, "p"), "Table de module inconnue");
    v.emplace_back(base->enregistrerFiche(kT, Json::array(), "p"), "objet attendu");
    v.emplace_back(base->enregistrerFiche(kT, Json("texte"), "p"), "objet attendu");
    return v;
  }();
  for (const auto& [r, extrait] : cas) {
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.err().code, CodeErreur::Invalide);
    EXPECT_NE(r.message().find(extrait), std::string::npos) << r.message();
  }
  EXPECT_TRUE(journal().empty());
  EXPECT_EQ(base->lireTout("comptes").valeur(), Json::array());
}

// --- Écriture par lots ---------------------------------------------------------------------------

// Chaque base a son horloge qui avance : un lot qui prendrait une seule heure pour toutes ses
// fiches, ou lirait l'heure plus ou moins souvent que l'écriture fiche par fiche, se verrait.
using essai::BaseOuverte;

// Issue comparable d'une écriture : la fiche, ou le code et le message du refus.
Json issue(const Resultat<Json>& r) {
  // Success and refusal use different keys, so a refusal can never compare equal to a stored
  // record.
  if (r) return Json{{"fiche", r.valeur()}};
  return Json{{"code", static_cast<int>(r.err().code)}, {"erreur", r.message()}};
}

// Le journal sans les identifiants d'entrée (tirés au hasard) : tout ce que la chaîne hache.
Json journalComparable(BaseDonnees& b) {
  Json j = Json::array();
  // The limit of 100000 is far above what these tests write, so the whole journal is returned.
  auto entrees = b.lireJournalRecent(100000).valeur();
  // Read backwards to put the oldest entry first. Both hashes are included, so two journals
  // compare equal only if their chains match entry by entry.
  for (auto it = entrees.rbegin(); it != entrees.rend(); ++it)
    j.push_back(Json::array({it->horodatage, it->utilisateur, it->action, it->cible, it->details, it->hash_precedent,
                             it->hash_courant}));
  return j;
}

// Plays the same records into two bases, one at a time in the first and by batches in the second,
// then compares results, tables, tombstones and journals. The records that can be written all
// carry an id and an op_uuid, because generated ones would differ between the two bases.
TEST(EcritureParLots, MemesFichesEtMemeJournalQueFicheParFiche) {
  BaseOuverte uneParUne;
  BaseOuverte parLots;
  // Même point de départ : une fiche à modifier, une au plafond des versions, un tombstone.
  for (BaseOuverte* b : {&uneParUne, &parLots}) {
    // Restoring is used here because an ordinary write ignores a supplied version, and so could
    // not place a record at the ceiling or at version 4 directly.
    ASSERT_TRUE(b->base
                    ->remplacerTablesModules(
                        Json{{kT, Json::array({Json{{"id", "plafond"}, {"version_enregistrement", 9007199254740991ULL}},
                                               Json{{"id", "existante"}, {"op_uuid", "op-e1"},
                                                    {"version_enregistrement", 4}, {"cree_le", "2026-01-01"}}})}},
                        "p")
                    .ok());
    // The id was never stored; its tombstone is there for the second batch to remove when it
    // creates the record.
    ASSERT_TRUE(b->base->supprimerFiches(kT, {"revenante"}, "p").ok());
  }
  // Trois lots de quatre. Refusées : le texte, la fiche au plafond. Op_uuid rejoués : op-a dans
  // le même lot, op-b au lot suivant ; op-a au dernier lot n'est plus celui de la fiche, qui
  // est donc réécrite.
  const std::vector<Json> lots = {
      Json::array({Json{{"id", "a"}, {"op_uuid", "op-a"}, {"nom_client", "A"}},
                   Json{{"id", "existante"}, {"op_uuid", "op-e2"}, {"quantite", 2}},
                   Json{{"id", "plafond"}, {"op_uuid", "op-p"}, {"nom_client", "X"}},
                   Json{{"id", "a"}, {"op_uuid", "op-a"}, {"nom_client", "rejouée"}}}),
      Json::array({Json{{"id", "b"}, {"op_uuid", "op-b"}}, Json("texte"),
                   Json{{"id", "revenante"}, {"op_uuid", "op-r"}}, Json{{"id", "a"}, {"op_uuid", "op-a2"}, {"quantite", 3}}}),
      Json::array({Json{{"id", "b"}, {"op_uuid", "op-b"}, {"nom_client", "rejouée"}},
                   Json{{"id", "a"}, {"op_uuid", "op-a"}, {"nom_client", "A encore"}}}),
  };
  // Results are laid flat in order of submission: indexes 0 to 3 are the first batch, 4 to 7 the
  // second, 8 and 9 the third. The checks by index below rely on this.
  Json attendues = Json::array();
  for (const Json& lot : lots)
    for (const Json& partielle : lot) attendues.push_back(issue(uneParUne.base->enregistrerFiche(kT, partielle, "gerant")));
  Json obtenues = Json::array();
  for (const Json& lot : lots) {
    auto r = parLots.base->enregistrerFiches(kT, lot, "gerant");
    // A refused record does not make the batch fail. The call succeeds and gives one result per
    // record, in the order given, some of which may be errors.
    ASSERT_TRUE(r.ok()) << r.message();
    ASSERT_EQ(r->size(), lot.size());
    for (const auto& i : r.valeur()) obtenues.push_back(issue(i));
  }
  EXPECT_EQ(obtenues, attendues);
  // Les refus attendus sont bien là, et le rejeu rend la fiche telle qu'écrite.
  EXPECT_EQ(attendues[2]["erreur"], std::string(kMessageVersionEpuisee));
  // Index 5 is the text in second place of the second batch.
  EXPECT_EQ(attendues[5]["erreur"], "Fiche invalide : objet attendu.");
  // The replay of op-a inside its own batch must see the record written a moment earlier in the
  // same transaction.
  EXPECT_EQ(attendues[3], attendues[0]);
  // Record a is written by op-a (version 1), replayed at index 3, written by op-a2 (version 2),
  // then by op-a again (version 3). Only the last op_uuid stored on the record counts as a replay.
  EXPECT_EQ(attendues[9]["fiche"]["version_enregistrement"], 3);

  EXPECT_EQ(parLots.base->lireTout(kT).valeur(), uneParUne.base->lireTout(kT).valeur());
  // Creating revenante removed the only tombstone in each base.
  EXPECT_EQ(parLots.base->lireTombstones().valeur(), Json::array());
  EXPECT_EQ(uneParUne.base->lireTombstones().valeur(), Json::array());
  const Json journal = journalComparable(*uneParUne.base);
  EXPECT_EQ(journalComparable(*parLots.base), journal);
  // Le départ, puis une entrée par fiche écrite (ni refus ni rejeu).
  std::vector<std::string> actions;
  for (const auto& e : journal) actions.push_back(e[2]);
  // Ten records were sent, two refused and two replayed, so six writes follow the two set-up
  // entries: a, existante, b, revenante, then a twice.
  EXPECT_EQ(actions, (std::vector<std::string>{"RESTAURATION_SAUVEGARDE", "SUPPRESSION_GROUPEE", "CREATION",
                                               "MODIFICATION", "CREATION", "CREATION", "MODIFICATION", "MODIFICATION"}));
  EXPECT_TRUE(uneParUne.base->verifierJournal().valeur().intact);
  const auto verification = parLots.base->verifierJournal().valeur();
  EXPECT_TRUE(verification.intact);
  EXPECT_EQ(verification.total, journal.size());

  // En formation : versionnées, sans journal ni tombstone, de la même façon.
  const Json formation = Json::array({Json{{"id", "f"}, {"op_uuid", "op-f"}}, Json{{"id", "f"}, {"op_uuid", "op-f2"}}});
  Json seules = Json::array();
  for (const Json& p : formation) seules.push_back(issue(uneParUne.base->enregistrerFiche(kT, p, "gerant", true)));
  auto lotFormation = parLots.base->enregistrerFiches(kT, formation, "gerant", true);
  ASSERT_TRUE(lotFormation.ok()) << lotFormation.message();
  Json enLot = Json::array();
  for (const auto& i : lotFormation.valeur()) enLot.push_back(issue(i));
  EXPECT_EQ(enLot, seules);
  EXPECT_EQ(enLot[1]["fiche"]["version_enregistrement"], 2);
  EXPECT_EQ(enLot[1]["fiche"]["est_formation"], true);
  // Compared with the journal taken before the training writes, which must have added nothing.
  EXPECT_EQ(journalComparable(*parLots.base), journal);
}

TEST_F(BaseEssai, LotRefuseEnEntierSansRienEcrire) {
  const Json fiche{{"id", "x"}};
  Json tropGrand = Json::array();
  // The bound is inclusive on purpose: with a limit of 1000, i runs from 0 to 1000 and makes 1001
  // records, one too many.
  for (std::size_t i = 0; i <= kMaxFichesParLot; ++i) tropGrand.push_back(Json{{"id", "f" + std::to_string(i)}});
  // One refusal of a whole batch, with the exact message expected.
  struct Cas {
    const char* table;
    Json fiches;
    const char* message;
  };
  const Cas cas[] = {
      {kT, tropGrand, "Lot trop grand : 1001 fiches reçues, au plus 1000 par envoi. Aucune fiche n'a été enregistrée."},
      {kT, fiche, "Lot invalide : liste de fiches attendue."},
      {"comptes", Json::array({fiche}), "Table de module inconnue : comptes"},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.message);
    auto r = base->enregistrerFiches(c.table, c.fiches, "p");
    ASSERT_FALSE(r.ok());
    // Unlike a single bad record, these faults concern the request itself, so the call as a whole
    // fails and gives no per-record results.
    EXPECT_EQ(r.err().code, CodeErreur::Invalide);
    EXPECT_EQ(r.message(), c.message);
  }
  // Juste à la borne : tout passe.
  tropGrand.erase(tropGrand.end() - 1);
  // Read before the valid batch is sent, to show that the three refusals wrote nothing.
  EXPECT_EQ(base->lireTout(kT).valeur(), Json::array());
  EXPECT_TRUE(journal().empty());
  auto r = base->enregistrerFiches(kT, tropGrand, "p");
  ASSERT_TRUE(r.ok()) << r.message();
  EXPECT_EQ(base->lireTout(kT).valeur().size(), kMaxFichesParLot);
  // Each record of a batch has its own journal entry, so 1000 records give 1000 entries.
  EXPECT_EQ(journal().size(), kMaxFichesParLot);
  // An empty list is a valid batch with no results, not an error.
  EXPECT_TRUE(base->enregistrerFiches(kT, Json::array(), "p").valeur().empty());
}

// Une panne de stockage sur la dernière fiche annule aussi les fiches déjà écrites du lot.
TEST_F(BaseEssai, UnePanneDeStockageAnnuleToutLeLot) {
  ecrire(kT, Json{{"id", "avant"}});
  ASSERT_TRUE(base->supprimerFiches(kT, {"tomb"}, "p").ok());
  SqlBrut sql(fichier());
  // Contents and tombstones are read as raw text, so that even a rewrite that changes only a date
  // or a version would show.
  const std::string contenuAvant = sql.valeur("SELECT group_concat(donnees, '') FROM " + std::string(kT));
  const std::string metaAvant = sql.valeur("SELECT donnees FROM meta");
  // The journal holds 2 entries here. In the batch below, tomb and avant add the third and fourth,
  // the refused text adds none, and n finds 4 entries and sets off the trigger. The failure
  // therefore comes after two records have been written.
  sql.executer("CREATE TRIGGER panne BEFORE INSERT ON journal WHEN (SELECT count(*) FROM journal) >= 4"
               " BEGIN SELECT RAISE(ABORT, 'panne simulée'); END");
  auto r = base->enregistrerFiches(
      kT, Json::array({Json{{"id", "tomb"}}, Json{{"id", "avant"}, {"x", 1}}, Json("refusée"), Json{{"id", "n"}}}), "p");
  ASSERT_FALSE(r.ok());
  // A storage failure is reported as Interne, where bad input gives Invalide.
  EXPECT_EQ(r.err().code, CodeErreur::Interne);
  // rfind with position 0 can match only at the start, so this tests the beginning of the message.
  EXPECT_EQ(r.message().rfind("Enregistrement des fiches impossible : ", 0), 0u) << r.message();
  EXPECT_NE(r.message().find("panne simulée"), std::string::npos) << r.message();
  EXPECT_NE(r.message().find("Aucune modification n'a été enregistrée."), std::string::npos) << r.message();
  EXPECT_EQ(sql.valeur("SELECT group_concat(donnees, '') FROM " + std::string(kT)), contenuAvant);
  EXPECT_EQ(sql.valeur("SELECT donnees FROM meta"), metaAvant);
  // The two entries written before the failure went away with the rest; only those of the set-up
  // remain.
  EXPECT_EQ(journal().size(), 2u);
  sql.executer("DROP TRIGGER panne");
  // Rejoué après la panne, le même lot s'écrit.
  auto rejoue = base->enregistrerFiches(kT, Json::array({Json{{"id", "tomb"}}, Json{{"id", "n"}}}), "p");
  // The undone attempt must leave nothing that blocks or alters a later one.
  ASSERT_TRUE(rejoue.ok()) << rejoue.message();
  EXPECT_EQ(tombstones(), Json::array());
  EXPECT_TRUE(base->verifierJournal().valeur().intact);
}

// --- Suppression ---------------------------------------------------------------------------------

TEST_F(BaseEssai, SupprimerTroisIdsDontUnAbsent) {
  ecrire(kT, Json{{"id", "a"}});
  ecrire(kT, Json{{"id", "b"}});
  horloge.avancer(2500);
  auto n = base->supprimerFiches(kT, {"a", "absent", "b"}, "chef");
  ASSERT_TRUE(n.ok()) << n.message();
  // The count is that of the ids requested, not of the rows removed: absent is counted although it
  // was never stored.
  EXPECT_EQ(n.valeur(), 3u);
  EXPECT_EQ(base->lireTout(kT).valeur(), Json::array());
  const Json t = tombstones();
  ASSERT_EQ(t.size(), 3u);
  EXPECT_EQ(ids(t), (std::vector<std::string>{"a", "absent", "b"}));
  // An absent id gets a full tombstone too, dated 2500 ms after the starting time.
  EXPECT_EQ(t[1], (Json{{"table", kT}, {"id", "absent"}, {"deleted_at", "2026-11-29T10:00:02.500Z"},
                        {"deleted_by", "chef"}}));
  const auto j = journal();
  ASSERT_EQ(j.size(), 3u);
  EXPECT_EQ(j[2].action, "SUPPRESSION_GROUPEE");
  EXPECT_EQ(j[2].cible, kT);
  // One entry covers the whole call, so the journal holds two creations and this one, whatever the
  // number of ids.
  EXPECT_EQ(j[2].details, "nb=3");
  EXPECT_EQ(j[2].utilisateur, "chef");
}

TEST_F(BaseEssai, SupprimerUnIdDejaEnTombstoneLeMetAJourSurPlace) {
  ASSERT_TRUE(base->supprimerFiches(kT, {"a", "b", "c"}, "un").ok());
  horloge.avancer(1000);
  ASSERT_TRUE(base->supprimerFiches(kT, {"a", "d"}, "deux").ok());
  const Json t = tombstones();
  // Deleting a again refreshes its date and author but leaves it in first place; only d, which is
  // new, goes to the end.
  EXPECT_EQ(ids(t), (std::vector<std::string>{"a", "b", "c", "d"}));
  EXPECT_EQ(t[0]["deleted_by"], "deux");
  EXPECT_EQ(t[0]["deleted_at"], "2026-11-29T10:00:01.000Z");
  EXPECT_EQ(t[1]["deleted_by"], "un");
}

TEST_F(BaseEssai, AuPlus2000TombstonesLesPlusAnciensPartent) {
  std::vector<std::string> lot;
  for (int i = 0; i < 2000; ++i) lot.push_back("id-" + std::to_string(i));
  ASSERT_TRUE(base->supprimerFiches(kT, lot, "p").ok());
  // Exactly 2000 fit, so nothing is dropped yet.
  EXPECT_EQ(tombstones().size(), 2000u);
  ASSERT_TRUE(base->supprimerFiches(kT, {"id-2000"}, "p").ok());
  Json t = tombstones();
  ASSERT_EQ(t.size(), 2000u);
  // The 2001st tombstone pushes out the one at the front, id-0.
  EXPECT_EQ(t.front()["id"], "id-1");
  EXPECT_EQ(t.back()["id"], "id-2000");
  // Un seul appel de 2001 ids distincts : même borne.
  lot.push_back("id-x");
  ASSERT_TRUE(base->supprimerFiches("caisse_menuiserie", lot, "p").ok());
  t = tombstones();
  ASSERT_EQ(t.size(), 2000u);
  // The list now has 2001 ids for caisse_menuiserie. They push out all the tombstones of kT and
  // then their own first one, id-0, so the bound is shared between tables and not counted for
  // each.
  EXPECT_EQ(t.front()["id"], "id-1");
  EXPECT_EQ(t.front()["table"], "caisse_menuiserie");
  EXPECT_EQ(t.back()["id"], "id-x");
}

// Au-delà de quelques ids, la suppression part en lot : table vidée d'un coup et survivantes
// reposées quand elle perd plus de la moitié de ses lignes, une requête sur la liste sinon.
// Chaque cas doit laisser ce que laisserait un DELETE par id : mêmes survivantes dans le même
// ordre de lecture, index justes, seules les fiches stockées notées comme changées.
TEST_F(BaseEssai, SuppressionEnLotLaisseCeQueLaisseraitUnDeleteParId) {
  // Describes a deletion: how many records to store, which of them to delete, and how many ids
  // that are not stored to add to the request.
  struct Cas {
    const char* nom;
    int fiches;
    // A plain function pointer, so the lambdas that fill it cannot capture anything.
    bool (*supprimee)(int i, bool formation);
    int absents;
  };
  // Training records are those with i % 10 == 7, that is 20 out of 200. The cases thus delete 200,
  // 180, 67, 100 and 0 stored records, on both sides of the half and exactly on it.
  const std::vector<Cas> cas = {
      {"toute la table", 200, [](int, bool) { return true; }, 3},
      {"toutes sauf celles de formation", 200, [](int, bool f) { return !f; }, 0},
      {"moins de la moitié", 200, [](int i, bool) { return i % 3 == 0; }, 0},
      {"la moitié juste", 200, [](int i, bool) { return i % 2 == 0; }, 1},
      {"aucune stockée", 200, [](int, bool) { return false; }, 70},
  };
  SqlBrut sql(fichier());
  int numeroCas = 0;
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    // Each case has its own prefix, so ids never recur and the tombstones or changes of one case
    // cannot pass for those of another.
    const std::string prefixe = "c" + std::to_string(numeroCas++) + "-";
    // Lots de dix fiches, une de formation entre deux : les rowids des deux sortes s'entremêlent.
    std::vector<std::string> aSupprimer;
    for (int debut = 0; debut < c.fiches; debut += 10) {
      // The training flag belongs to the call and not to the record, so each ten records need two
      // calls: nine ordinary ones, then one for training.
      for (const bool formation : {false, true}) {
        Json lot = Json::array();
        for (int i = debut; i < std::min(c.fiches, debut + 10); ++i) {
          // Keeps i = 7 only in the training pass and the other nine only in the ordinary pass.
          if ((i % 10 == 7) != formation) continue;
          const std::string id = prefixe + std::to_string(i);
          lot.push_back(Json{{"id", id}, {"nom_client", "Élodie " + std::to_string(i)}, {"reste_a_payer", i * 500}});
          if (c.supprimee(i, formation)) aSupprimer.push_back(id);
        }
        ASSERT_TRUE(base->enregistrerFiches(kT, lot, "p", formation).ok());
      }
    }
    std::vector<std::string> demandes = aSupprimer;
    for (int i = 0; i < c.absents; ++i) demandes.push_back(prefixe + "absent-" + std::to_string(i));
    // Repeating the first id checks that a duplicate counts in the total but gives only one
    // tombstone.
    if (!aSupprimer.empty()) demandes.push_back(aSupprimer.front());  // répété
    // Guards the test itself: a case reduced to a few ids would no longer follow the grouped path.
    // The smallest request has 68 ids, from 67 deletions and one repeat.
    ASSERT_GT(demandes.size(), 64u);
    const Json avant = base->lireTout(kT).valeur();
    // Marks the point after the records were written, so that only the changes made by the
    // deletion are read later.
    const auto numero = base->changementsDepuis(0).numero;
    const auto entrees = journal().size();

    auto n = base->supprimerFiches(kT, demandes, "chef");
    ASSERT_TRUE(n.ok()) << n.message();
    // Absent and repeated ids are counted: the first case asks for 200 + 3 + 1 = 204.
    EXPECT_EQ(n.valeur(), demandes.size());

    const std::set<std::string> parties(aSupprimer.begin(), aSupprimer.end());
    Json attendues = Json::array();
    // Filtering the earlier reading keeps its order, so the comparison also proves that the
    // survivors are read in the same order as before.
    for (const auto& f : avant)
      if (!parties.count(f["id"].get<std::string>())) attendues.push_back(f);
    EXPECT_EQ(base->lireTout(kT).valeur(), attendues);
    // Has SQLite check that the indexes and the table still agree after the rows were removed and
    // put back.
    EXPECT_EQ(sql.valeur("PRAGMA integrity_check"), "ok");
    const auto changees = base->changementsDepuis(numero);
    std::set<std::string> notees;
    // The tombstone list is itself stored in meta, so its change is expected and set aside.
    for (const auto& cle : changees.cles)
      if (cle.table != "meta") notees.insert(cle.table + ":" + cle.cle);
    std::set<std::string> attenduesNotees;
    for (const auto& id : aSupprimer) attenduesNotees.insert(std::string(kT) + ":" + id);
    // An incomplete list of changes would make the comparison of the two sets meaningless.
    EXPECT_FALSE(changees.incomplet);
    // Survivors that were put back must not be noted as changed, nor ids that were not stored.
    EXPECT_EQ(notees, attenduesNotees);
    const auto j = journal();
    ASSERT_EQ(j.size(), entrees + 1);
    EXPECT_EQ(j.back().action, "SUPPRESSION_GROUPEE");
    EXPECT_EQ(j.back().details, "nb=" + std::to_string(demandes.size()));
    EXPECT_TRUE(base->verifierJournal().valeur().intact);
    // Les derniers tombstones : chaque id donné, une fois, dans l'ordre.
    const auto tombes = ids(tombstones());
    // The repeated id was added last, so dropping the final element leaves each id once, 203 for
    // the first case. When nothing was deleted there is no repeat to drop.
    std::vector<std::string> distincts(demandes.begin(), demandes.end() - (aSupprimer.empty() ? 0 : 1));
    ASSERT_GE(tombes.size(), distincts.size());
    // Only the end of the list is compared, because tombstones from the earlier cases come before
    // it.
    EXPECT_EQ(std::vector<std::string>(tombes.end() - static_cast<std::ptrdiff_t>(distincts.size()), tombes.end()),
              distincts);
    // Les recherches par index voient la table telle qu'elle est.
    EXPECT_EQ(sql.valeur("SELECT count(*) FROM " + std::string(kT) + " WHERE json_extract(donnees, '$.nom_client') LIKE 'Élodie %'"),
              std::to_string(attendues.size()));
    std::vector<std::string> restantes;
    for (const auto& f : attendues) restantes.push_back(f["id"].get<std::string>());
    // Empties the table so that the next case starts from nothing; its expected contents and its
    // proportion of deleted rows depend on it.
    ASSERT_TRUE(base->supprimerFiches(kT, restantes, "p").ok());
  }
}

// Une panne pendant que les survivantes sont reposées (la table déjà vidée) : rien n'est perdu.
TEST_F(BaseEssai, PanneEnReposantLesSurvivantesNeSupprimeRien) {
  Json lot = Json::array();
  std::vector<std::string> ids;
  for (int i = 0; i < 100; ++i) {
    lot.push_back(Json{{"id", "f" + std::to_string(i)}, {"nom_client", "Client " + std::to_string(i)}});
    // Deletes f10 to f99, 90 records out of 100. This is more than half, so the table is emptied
    // and the ten survivors f0 to f9 are put back.
    if (i >= 10) ids.push_back("f" + std::to_string(i));
  }
  ASSERT_TRUE(base->enregistrerFiches(kT, lot, "p").ok());
  SqlBrut sql(fichier());
  // The rowid is part of the text compared, so a survivor put back under another number would show
  // as a difference.
  const std::string lecture = "SELECT group_concat(rowid || '=' || donnees, '|') FROM (SELECT rowid, donnees FROM " +
                              std::string(kT) + " ORDER BY rowid)";
  const std::string contenuAvant = sql.valeur(lecture);
  const std::string metaAvant = sql.valeur("SELECT donnees FROM meta");
  const auto entrees = journal().size();
  // The trigger is set only once the records are stored. f5 is not among the deleted ids, so the
  // one insert that can set it off is its own return to the emptied table.
  sql.executer("CREATE TRIGGER panne BEFORE INSERT ON " + std::string(kT) +
               " WHEN NEW.id = 'f5' BEGIN SELECT RAISE(ABORT, 'panne simulée'); END");
  auto r = base->supprimerFiches(kT, ids, "p");
  // Removed before the checks, so that a failed assertion does not leave the trigger in place.
  sql.executer("DROP TRIGGER panne");
  ASSERT_FALSE(r.ok());
  EXPECT_NE(r.message().find("Aucune modification n'a été enregistrée."), std::string::npos) << r.message();
  EXPECT_EQ(sql.valeur(lecture), contenuAvant);
  EXPECT_EQ(sql.valeur("SELECT donnees FROM meta"), metaAvant);
  EXPECT_EQ(journal().size(), entrees);
  EXPECT_EQ(sql.valeur("PRAGMA integrity_check"), "ok");
  // Rejouée sans la panne, la suppression se fait.
  ASSERT_TRUE(base->supprimerFiches(kT, ids, "p").ok());
  // The ten survivors are back, f5 included.
  EXPECT_EQ(base->lireTout(kT).valeur().size(), 10u);
  EXPECT_TRUE(base->verifierJournal().valeur().intact);
}

TEST_F(BaseEssai, SupprimerUneListeVideNEcritRien) {
  auto n = base->supprimerFiches(kT, {}, "p");
  ASSERT_TRUE(n.ok());
  EXPECT_EQ(n.valeur(), 0u);
  EXPECT_TRUE(journal().empty());
  // Not even an empty tombstone list is created.
  EXPECT_FALSE(base->lireUn("meta", kCleTombstones).valeur().has_value());
}

TEST_F(BaseEssai, SupprimerUneFicheDeFormationLaisseTombstoneEtEntree) {
  // Writing a training record leaves no journal entry, but deleting one does, and the tombstone is
  // kept like any other.
  const Json f = ecrire(kT, Json{{"nom_client", "Essai"}}, "p", true);
  ASSERT_TRUE(base->supprimerFiches(kT, {f["id"].get<std::string>()}, "p").ok());
  EXPECT_EQ(tombstones().size(), 1u);
  EXPECT_EQ(journal().back().action, "SUPPRESSION_GROUPEE");
}

// --- Tombstones ---------------------------------------------------------------------------------

// Valeurs stockées sous "tombstones_sync" qui ne sont pas une liste : lues comme vides, et
// jamais un obstacle à l'écriture ou à la suppression.
TEST_F(BaseEssai, TombstonesLusDefensivement) {
  // Each text goes straight into meta, as a row the store's own calls would not have written. None
  // contains a single quote, so the SQL built by joining strings stays valid.
  const std::vector<std::pair<const char*, std::string>> cas = {
      {"objet", R"({"cle":"tombstones_sync","valeur":{"table":"t","id":"a"}})"},
      {"texte", R"({"cle":"tombstones_sync","valeur":"a"})"},
      {"nombre", R"({"cle":"tombstones_sync","valeur":3})"},
      {"null", R"({"cle":"tombstones_sync","valeur":null})"},
      {"sans valeur", R"({"cle":"tombstones_sync"})"},
      {"pas du JSON", R"({"cle":"tombstones_sync","valeur":[)"},
      {"liste de non-objets", R"({"cle":"tombstones_sync","valeur":[1,"a",null,[]]})"},
  };
  SqlBrut sql(fichier());
  for (const auto& [nom, texte] : cas) {
    SCOPED_TRACE(nom);
    // Replaces the valid list left by the previous pass, so each case starts from its own damaged
    // value.
    sql.executer("INSERT OR REPLACE INTO meta (cle, donnees) VALUES ('tombstones_sync', '" + texte + "')");
    EXPECT_EQ(tombstones(), Json::array());
    EXPECT_EQ(ecrire(kT, Json{{"id", "a"}})["id"], "a");
    ASSERT_TRUE(base->supprimerFiches(kT, {"a"}, "p").ok());
    // The deletion starts a new list holding only its own tombstone; nothing of the damaged value
    // is carried over, not even the elements of the last case.
    EXPECT_EQ(ids(tombstones()), std::vector<std::string>{"a"});
  }
}

TEST_F(BaseEssai, FusionnerGardeLesPlacesEtPrendLesNouvellesValeurs) {
  ASSERT_TRUE(base->supprimerFiches(kT, {"a", "b"}, "local").ok());
  // Four entries are received: b is already known, z names an unknown table, 7 is not an object
  // and is skipped, and c is new.
  const Json entrants = Json::array({Json{{"table", kT}, {"id", "b"}, {"deleted_at", "X"}, {"deleted_by", "distant"}},
                                     Json{{"table", "table_inconnue"}, {"id", "z"}}, Json(7),
                                     Json{{"table", kT}, {"id", "c"}, {"deleted_by", "distant"}}});
  auto r = base->fusionnerTombstones(entrants);
  ASSERT_TRUE(r.ok()) << r.message();
  // The call returns the merged list exactly as it was stored.
  EXPECT_EQ(r.valeur(), tombstones());
  const Json t = tombstones();
  // b keeps second place although it came first in the received list; z and c follow in their
  // order of arrival.
  EXPECT_EQ(ids(t), (std::vector<std::string>{"a", "b", "z", "c"}));
  EXPECT_EQ(t[1]["deleted_by"], "distant");
  EXPECT_EQ(t[1]["deleted_at"], "X");
  EXPECT_EQ(t[2]["table"], "table_inconnue");  // gardé même hors des tables de modules
  // The single entry comes from the deletion at the start of the test.
  EXPECT_EQ(journal().size(), 1u);              // la fusion seule ne journalise rien
}

TEST_F(BaseEssai, AppliquerDesTombstonesRecus) {
  ecrire(kT, Json{{"id", "a"}});
  ecrire("caisse_menuiserie", Json{{"id", "b"}});
  const auto avant = journal().size();

  // Rien à supprimer : pas d'entrée, mais les tombstones sont gardés.
  auto n = base->appliquerTombstones(Json::array({Json{{"table", kT}, {"id", "absent"}}}), "sync");
  ASSERT_TRUE(n.ok()) << n.message();
  // Here the count is of records really removed, unlike supprimerFiches, which counts the ids
  // requested.
  EXPECT_EQ(n.valeur(), 0u);
  EXPECT_EQ(journal().size(), avant);
  EXPECT_EQ(ids(tombstones()), std::vector<std::string>{"absent"});

  n = base->appliquerTombstones(
      Json::array({Json{{"table", kT}, {"id", "a"}, {"deleted_at", "2020-01-01T00:00:00.000Z"}},
                   Json{{"table", "comptes"}, {"id", "b"}},                      // pas une table de module
                   Json{{"table", "caisse_menuiserie"}, {"id", ""}},            // id vide
                   Json{{"table", "caisse_menuiserie"}, {"id", "b"}}, Json{{"table", kT}, {"id", "a"}}}),
      "sync");
  ASSERT_TRUE(n.ok()) << n.message();
  // Of the five entries received, only a in kT and b in caisse_menuiserie match stored records.
  // The second mention of a is not counted again.
  EXPECT_EQ(n.valeur(), 2u);
  EXPECT_FALSE(base->lireUn(kT, "a").valeur().has_value());
  EXPECT_FALSE(base->lireUn("caisse_menuiserie", "b").valeur().has_value());
  const auto j = journal();
  ASSERT_EQ(j.size(), avant + 1);
  EXPECT_EQ(j.back().action, "SYNC_TOMBSTONES");
  EXPECT_EQ(j.back().cible, "sync_locale");
  EXPECT_EQ(j.back().details, "nb=2");
  EXPECT_EQ(j.back().utilisateur, "sync");
  // All of them are kept, even those that could delete nothing: the list holds absent, a, b of
  // comptes, the empty id and b of caisse_menuiserie. The repeated a merges into the first.
  EXPECT_EQ(ids(tombstones()), (std::vector<std::string>{"absent", "a", "b", "", "b"}));

  EXPECT_EQ(base->appliquerTombstones(Json::array(), "sync").valeur(), 0u);
  // A value that is not a list is taken as nothing to apply, not as an error.
  EXPECT_EQ(base->appliquerTombstones(Json{{"pas", "une liste"}}, "sync").valeur(), 0u);
}

// --- Restauration -------------------------------------------------------------------------------

TEST_F(BaseEssai, RemplacerUneSeuleTableLaisseLesAutres) {
  ecrire(kT, Json{{"id", "ancienne"}});
  // This table does not appear in the restored document, so its record must survive unchanged.
  const Json caisse = ecrire("caisse_menuiserie", Json{{"id", "c"}});
  ASSERT_TRUE(base->supprimerFiches(kT, {"t"}, "p").ok());
  ASSERT_TRUE(base->poser("comptes", Json{{"id", "u1"}, {"identifiant", "chef"}}).ok());
  // Read after the whole set-up, so the test depends only on the one entry added by the
  // restoration.
  const auto entreesAvant = journal().size();
  // Parsed from text with the members in an unusual order, z before id, to show that a restored
  // record is not rearranged.
  const Json restauree1 = Json::parse(R"({"z":1,"id":"r1","version_enregistrement":7,"op_uuid":"o","est_formation":false})",
                                      nullptr, true, false);
  // Three kinds of entry: a list of records, a module table whose value is not a list and is
  // passed over, and the structure, which is kept apart from the tables.
  const Json document{{"commandes_menuiserie", Json::array({restauree1, Json{{"id", "r2"}}})},
                      {"catalogue_ouvrages", "pas une liste"},
                      {"structure", Json{{"nomOrganisme", "Atelier Mbemba"}, {"devise", "FCFA"}}}};
  auto r = base->remplacerTablesModules(document, "proprietaire");
  ASSERT_TRUE(r.ok()) << r.message();
  // Only the table given as a list is counted; neither catalogue_ouvrages nor structure adds to
  // the total.
  EXPECT_EQ(r->tablesRestaurees, 1u);
  EXPECT_EQ(r->lignesRestaurees, 2u);
  EXPECT_EQ(r->structure["nomOrganisme"], "Atelier Mbemba");
  EXPECT_EQ(r->versJson()["tablesRestaurees"], 1);
  // Fiches stockées telles quelles, l'ancienne table remplacée entièrement.
  EXPECT_EQ(base->lireTout(kT).valeur(), Json::array({restauree1, Json{{"id", "r2"}}}));
  // Compares the exact text: equality of Json values accepts 1 for 1.0, while the dump tells them
  // apart.
  EXPECT_EQ(base->lireTout(kT).valeur()[0].dump(), restauree1.dump());
  EXPECT_EQ(base->lireTout("caisse_menuiserie").valeur(), Json::array({caisse}));
  EXPECT_EQ((*base->lireUn("parametres", "structure").valeur())["valeur"]["nomOrganisme"], "Atelier Mbemba");
  // Comptes, tombstones et journal antérieur intacts ; une seule entrée ajoutée.
  EXPECT_EQ(base->lireTout("comptes").valeur().size(), 1u);
  // Restoring does not touch the tombstones, even though the table they refer to was replaced.
  EXPECT_EQ(ids(tombstones()), std::vector<std::string>{"t"});
  const auto j = journal();
  ASSERT_EQ(j.size(), entreesAvant + 1);
  EXPECT_EQ(j.back().action, "RESTAURATION_SAUVEGARDE");
  EXPECT_EQ(j.back().cible, "base_locale");
  EXPECT_EQ(j.back().details, "tables=1;lignes=2");
  EXPECT_TRUE(base->verifierJournal().valeur().intact);
}

TEST_F(BaseEssai, RemplacerSansStructureNiListe) {
  auto r = base->remplacerTablesModules(Json::object(), "p");
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r->versJson(), (Json{{"tablesRestaurees", 0}, {"lignesRestaurees", 0}, {"horsVersion", 0}, {"structure", nullptr}}));
  // Even a restoration that changes no table leaves its entry.
  EXPECT_EQ(journal().back().details, "tables=0;lignes=0");
}

TEST_F(BaseEssai, SauvegardeInvalideRefuseeSansRienToucher) {
  ecrire(kT, Json{{"id", "garde"}});
  // The id must be a non-empty text. The number 5 is refused here, whereas enregistrerFiche turns
  // a number into text.
  for (const Json& fautive : {Json{{"nom", "sans id"}}, Json{{"id", ""}}, Json{{"id", 5}}, Json("texte")}) {
    SCOPED_TRACE(fautive.dump());
    // The faulty record comes after an empty table and a valid record, so part of the document is
    // acceptable and must still not be applied.
    const Json document{{"caisse_menuiserie", Json::array()}, {kT, Json::array({Json{{"id", "ok"}}, fautive})}};
    auto r = base->remplacerTablesModules(document, "p");
    ASSERT_FALSE(r.ok());
    EXPECT_NE(r.message().find("n'a pas d'identifiant"), std::string::npos) << r.message();
  }
  // The record garde is still there, so the replacement of kT did not begin, or was undone.
  EXPECT_EQ(base->lireTout(kT).valeur().size(), 1u);
  EXPECT_EQ(journal().size(), 1u);
}

// --- Pannes au milieu d'une transaction ---------------------------------------------------------

// Un déclencheur posé par une autre connexion fait échouer une écriture précise : la
// transaction entière est annulée et l'appelant reçoit un message français.
struct CasPanne {
  const char* nom;
  // Moment and table of the trigger, inserted as they stand into the CREATE TRIGGER statement.
  const char* declencheur;
  // Brings calls with different result types to a single one, so that one loop can run them; only
  // the error matters, as each case must fail.
  std::function<Resultat<Json>(BaseDonnees&)> operation;
};

TEST_F(BaseEssai, UnePanneAnnuleToutLaTransaction) {
  const std::vector<CasPanne> cas = {
      {"écriture, journal refusé", "BEFORE INSERT ON journal",
       [](BaseDonnees& b) { return b.enregistrerFiche(kT, Json{{"id", "tomb"}, {"x", 2}}, "p"); }},
      {"modification, journal refusé", "BEFORE INSERT ON journal",
       [](BaseDonnees& b) { return b.enregistrerFiche(kT, Json{{"id", "vive"}, {"x", 2}}, "p"); }},
      {"écriture, tombstone non retiré", "BEFORE UPDATE ON meta",
       [](BaseDonnees& b) { return b.enregistrerFiche(kT, Json{{"id", "tomb"}, {"x", 2}}, "p"); }},
      {"suppression, journal refusé", "BEFORE INSERT ON journal",
       [](BaseDonnees& b) -> Resultat<Json> {
         auto r = b.supprimerFiches(kT, {"vive", "autre"}, "p");
         if (!r) return r.err();
         return Json(r.valeur());
       }},
      {"suppression en lot (table vidée), journal refusé", "BEFORE INSERT ON journal",
       [](BaseDonnees& b) -> Resultat<Json> {
         // One stored id and 100 absent ones: enough to take the grouped path, and since vive is
         // the only row, more than half of the table goes and it is emptied.
         std::vector<std::string> ids{"vive"};
         for (int i = 0; i < 100; ++i) ids.push_back("absente-" + std::to_string(i));
         auto r = b.supprimerFiches(kT, ids, "p");
         if (!r) return r.err();
         return Json(r.valeur());
       }},
      {"suppression, tombstones refusés", "BEFORE UPDATE ON meta",
       [](BaseDonnees& b) -> Resultat<Json> {
         auto r = b.supprimerFiches(kT, {"vive"}, "p");
         if (!r) return r.err();
         return Json(r.valeur());
       }},
      {"exemples, journal refusé", "BEFORE INSERT ON journal",
       [](BaseDonnees& b) -> Resultat<Json> {
         auto r = b.genererExemples("p");
         if (!r) return r.err();
         return Json(r.valeur());
       }},
      {"restauration, journal refusé", "BEFORE INSERT ON journal",
       [](BaseDonnees& b) -> Resultat<Json> {
         // An empty list would clear the table, so finding vive afterwards shows that the clearing
         // itself was undone.
         auto r = b.remplacerTablesModules(Json{{kT, Json::array()}}, "p");
         if (!r) return r.err();
         return r->versJson();
       }},
  };
  const Json vive = ecrire(kT, Json{{"id", "vive"}});
  // Also creates the tombstone row in meta: a BEFORE UPDATE trigger fires only on a row that
  // exists, so the two meta cases depend on it.
  ASSERT_TRUE(base->supprimerFiches(kT, {"tomb"}, "p").ok());
  SqlBrut sql(fichier());
  // The inner ORDER BY fixes the order of the joined text, so a difference means changed contents
  // and not another reading order.
  const std::string contenuAvant = sql.valeur("SELECT group_concat(donnees, '') FROM (SELECT donnees FROM " +
                                              std::string(kT) + " ORDER BY id)");
  const std::string metaAvant = sql.valeur("SELECT donnees FROM meta");
  const auto journalAvant = journal();
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    sql.executer(std::string("CREATE TRIGGER panne ") + c.declencheur +
                 " BEGIN SELECT RAISE(ABORT, 'panne simulée'); END");
    auto r = c.operation(*base);
    // Dropped before the assertions, so that the next case can create a trigger with the same name
    // even if a check fails.
    sql.executer("DROP TRIGGER panne");
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.err().code, CodeErreur::Interne);
    EXPECT_NE(r.message().find("panne simulée"), std::string::npos) << r.message();
    EXPECT_NE(r.message().find("Aucune modification n'a été enregistrée."), std::string::npos) << r.message();
    EXPECT_EQ(sql.valeur("SELECT group_concat(donnees, '') FROM (SELECT donnees FROM " + std::string(kT) +
                         " ORDER BY id)"),
              contenuAvant);
    // Nothing in the set-up writes to this table, so any row would be a leftover from an undone
    // operation.
    EXPECT_EQ(sql.valeur("SELECT count(*) FROM " + std::string("catalogue_ouvrages")), "0");
    EXPECT_EQ(sql.valeur("SELECT donnees FROM meta"), metaAvant);
    EXPECT_EQ(journal().size(), journalAvant.size());
  }
  // Après la panne, la base reprend normalement.
  EXPECT_EQ(ecrire(kT, Json{{"id", "vive"}})["version_enregistrement"], 2);
  EXPECT_EQ(tombstones().size(), 1u);
  EXPECT_TRUE(base->verifierJournal().valeur().intact);
  (void)vive;
}

// Versions stockées venues d'ailleurs (restauration, miroir) : lues sans conversion hors bornes ;
// au plafond, la fiche n'est plus modifiable et rien n'est écrit.
TEST_F(BaseEssai, VersionsStockeesVenuesDAilleurs) {
  // A stored version in the form it may take, and the version the next write must give.
  struct Cas {
    const char* nom;
    const char* version;  // texte JSON stocké
    std::optional<std::uint64_t> suivante;  // absente : version épuisée
  };
  // A whole or fractional number loses its decimals before 1 is added: 15.0 gives 16 and 2.5 gives
  // 3. A negative number or a text counts as no version and gives 1. The ceiling itself may be
  // reached from the value just below it, but not passed.
  const Cas cas[] = {
      {"flottant entier", "15.0", 16},
      {"non entier", "2.5", 3},
      {"négatif", "-1", 1},
      {"texte", "\"7\"", 1},
      {"avant le plafond", "9007199254740990", 9007199254740991ULL},
      {"plafond", "9007199254740991", std::nullopt},
      {"au-delà du plafond", "9223372036854775807", std::nullopt},
      {"1e300", "1e300", std::nullopt},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    // Built from text so that the number keeps its written form; 15.0 must remain a floating value
    // and 1e300 must not be converted.
    const Json stockee = Json::parse(std::string(R"({"id":"v","op_uuid":"o","version_enregistrement":)") + c.version + "}");
    // Une restauration n'admet que les versions de 1 à 2^53 − 1 ; les autres ont pu être
    // stockées par une installation plus ancienne : posées ici telles quelles.
    auto restauree = base->remplacerTablesModules(Json{{kT, Json::array({stockee})}}, "p");
    ASSERT_TRUE(restauree.ok()) << restauree.message();
    // A version outside the accepted range does not make the restoration fail; it is counted in
    // horsVersion.
    EXPECT_EQ(restauree->horsVersion, versionImportable(stockee) ? 0u : 1u);
    SqlBrut(fichier()).executer("INSERT OR REPLACE INTO " + std::string(kT) + " (id, donnees) VALUES ('v', '" +
                                stockee.dump() + "')");
    // Counted after the restoration, which adds its own entry.
    const auto journalAvant = journal().size();
    auto r = base->enregistrerFiche(kT, Json{{"id", "v"}, {"nom_client", "Neuf"}}, "p");
    if (c.suivante) {
      ASSERT_TRUE(r.ok()) << r.message();
      // The write succeeds and goes on from the version as it was read, however unusual its stored
      // form.
      EXPECT_EQ((*r)["version_enregistrement"], *c.suivante);
      EXPECT_EQ(journal().back().details, "version=" + std::to_string(*c.suivante));
    } else {
      ASSERT_FALSE(r.ok());
      EXPECT_EQ(r.err().code, CodeErreur::Invalide);
      EXPECT_EQ(r.message(), kMessageVersionEpuisee);
      // The refused record stays exactly as stored, odd version included, and the new client name
      // has not been written.
      EXPECT_EQ(fiche(kT, "v"), stockee);
      EXPECT_EQ(journal().size(), journalAvant);
    }
  }
}

}  // namespace
}  // namespace korvan
