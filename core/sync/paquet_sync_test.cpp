/*
 * Checks the merge rules on plain JSON values, then export, import and conflict resolution against
 * a real base. Most base tests write local records, build a packet as another installation would,
 * import it, and compare the report, the stored records and the journal with what is expected.
 * Tests about refusal or no effect take a text picture of the base before and after instead. One
 * test runs imports against a competing writer thread, and the last fixture starts each of its
 * tests with one conflict already pending.
 */
#include "core/sync/paquet_sync.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/modules/module.h"
#include "core/store/essai_base.h"
#include "core/sync/conflits_sync.h"
#include "core/sync/fusion_sync.h"

namespace korvan {
namespace {

using essai::BaseEssai;
using essai::kT0;
using essai::SqlBrut;

constexpr const char* kTable = "catalogue_ouvrages";

// Builds a record as another installation would send it. `champs` is copied last, so it can
// override the standard members. The op_uuid depends on id and version alone, so two records built
// with the same pair share it even when their contents differ.
Json recue(const std::string& id, int version, Json champs) {
  Json f = Json::object();
  f["id"] = id;
  f["op_uuid"] = "op-" + id + "-" + std::to_string(version);
  f["version_enregistrement"] = version;
  f["cree_le"] = "2026-11-01T08:00:00.000Z";
  f["modifie_le"] = "2026-11-02T08:00:00.000Z";
  for (auto& [cle, valeur] : champs.items()) f[cle] = valeur;
  return f;
}

// --- Égalité par valeur et fusion d'une table ------------------------------------------------

TEST(EgaliteSync, NombresEtMembresParValeur) {
  struct Cas {
    const char* a;
    const char* b;
    bool egaux;
  };
  // The parser gives an unsigned integer for 15000, a signed one for -3 and a float for 15000.0,
  // so these pairs go through the mixed comparisons. 9007199254740993 is 2^53 + 1, which no double
  // can hold: it must differ from 9007199254740992.0 although a conversion to double would make
  // them equal.
  const Cas cas[] = {
      {R"({"a":1,"b":2})", R"({"b":2,"a":1})", true},
      {R"({"p":15000})", R"({"p":15000.0})", true},
      {R"({"p":-3})", R"({"p":-3.0})", true},
      {R"({"p":15000})", R"({"p":15000.5})", false},
      {R"({"p":15000})", R"({"p":"15000"})", false},
      {R"({"p":-1})", R"({"p":18446744073709551615})", false},
      {R"({"p":9007199254740993})", R"({"p":9007199254740992.0})", false},
      {R"({"o":{"x":[1,{"y":2,"z":3}]}})", R"({"o":{"x":[1.0,{"z":3,"y":2}]}})", true},
      {R"({"l":[1,2]})", R"({"l":[2,1]})", false},
      {R"({"a":1})", R"({"a":1,"b":null})", false},
      {R"({"a":null})", R"({"a":false})", false},
  };
  // Each pair is tried both ways round, because the comparison is not written symmetrically: it
  // branches on which side is the float and looks up the members of the first object in the
  // second.
  for (const auto& c : cas) {
    EXPECT_EQ(valeursEgales(Json::parse(c.a), Json::parse(c.b)), c.egaux) << c.a << " / " << c.b;
    EXPECT_EQ(valeursEgales(Json::parse(c.b), Json::parse(c.a)), c.egaux) << c.b << " / " << c.a;
  }
  // modifie_le et op_uuid écartés au premier niveau seulement.
  EXPECT_TRUE(fichesEgalesParValeur(Json::parse(R"({"id":"x","op_uuid":"1","modifie_le":"a"})"),
                                    Json::parse(R"({"modifie_le":"b","id":"x"})")));
  EXPECT_FALSE(fichesEgalesParValeur(Json::parse(R"({"id":"x","o":{"op_uuid":"1"}})"),
                                     Json::parse(R"({"id":"x","o":{"op_uuid":"2"}})")));
}

TEST(FusionTable, ChaqueCas) {
  // Local versions are 2, 4, 3 and 3, chosen so that each received record below meets a different
  // outcome.
  const Json local2 = recue("a", 2, {{"designation", "Porte"}, {"prix_unitaire", 15000}});
  const Json local4 = recue("b", 4, {{"designation", "Table"}});
  const Json local3 = recue("c", 3, {{"designation", "Lit"}, {"prix_unitaire", 15000}, {"categorie", "Chambre"}});
  const Json local3bis = recue("d", 3, {{"designation", "Fenêtre"}, {"prix_unitaire", 8000}});
  const Json locaux = Json::array({local2, local4, local3, local3bis});

  const Json nouvelle = recue("n", 1, {{"designation", "Neuve"}});
  // This record has no price while the local one has 15000. It must come out unchanged, which
  // shows that a replacement takes the whole record and does not merge fields.
  const Json plusRecente = recue("a", 3, {{"designation", "Porte isoplane"}});
  const Json plusAncienne = recue("b", 3, {{"designation", "Table ancienne"}});
  // Même contenu : autre ordre des membres, 15000.0, autre op_uuid et modifie_le.
  Json egale = Json::object();
  egale["categorie"] = "Chambre";
  egale["prix_unitaire"] = 15000.0;
  egale["modifie_le"] = "2026-12-01T00:00:00.000Z";
  egale["designation"] = "Lit";
  egale["version_enregistrement"] = 3;
  egale["cree_le"] = "2026-11-01T08:00:00.000Z";
  egale["op_uuid"] = "autre";
  egale["id"] = "c";
  const Json differente = recue("d", 3, {{"designation", "Fenêtre"}, {"prix_unitaire", 9000}});

  // Expected: "n" is unknown, so added; "a" goes from 2 to 3, so replaced; "b" arrives as 3
  // against 4, so nothing; "c" ties at 3 with equal content, so nothing; "d" ties at 3 with 9000
  // against 8000, so a conflict.
  const auto r = fusionnerTable(locaux, {nouvelle, plusRecente, plusAncienne, egale, differente}, kTable);
  ASSERT_EQ(r.aAjouter.size(), 1u);
  EXPECT_EQ(r.aAjouter[0], nouvelle);
  ASSERT_EQ(r.aRemplacer.size(), 1u);
  EXPECT_EQ(r.aRemplacer[0], plusRecente);  // telle quelle : op_uuid et modifie_le compris
  ASSERT_EQ(r.conflits.size(), 1u);
  EXPECT_EQ(r.conflits[0].table, kTable);
  EXPECT_EQ(r.conflits[0].id, "d");
  EXPECT_EQ(r.conflits[0].local, local3bis);
  EXPECT_EQ(r.conflits[0].distant, differente);
  EXPECT_EQ(r.conflits[0].source, "paquet");
}

// --- Base réelle ------------------------------------------------------------------------------

class PaquetSync : public BaseEssai {
 protected:
  // L'état visible de la base : tables de modules, meta et journal.
  std::string etat() {
    // Reads the database file directly in SQL, beside the class under test. Ordering by rowid
    // keeps the result stable between two calls and lets a change of row order show. The journal
    // enters by its number of entries, so an extra entry is enough to make two states differ.
    SqlBrut brut(fichier());
    std::string s;
    for (const auto& m : modulesAtelier())
      for (const auto& l : brut.lignes("SELECT id, donnees FROM " + m.table + " ORDER BY rowid")) s += l[0] + l[1] + "\n";
    for (const auto& l : brut.lignes("SELECT cle, donnees FROM meta ORDER BY cle")) s += l[0] + l[1] + "\n";
    s += brut.valeur("SELECT count(*) FROM journal");
    return s;
  }

  BilanImportSync importer(const std::string& texte) {
    auto r = importerPaquetSync(*base, texte, "chef");
    EXPECT_TRUE(r.ok()) << r.message();
    // A failed import is already recorded by the expectation above; the empty report lets the test
    // go on without reading the value of an error.
    return r.ok() ? r.valeur() : BilanImportSync{};
  }

  std::vector<ConflitSync> conflits() {
    auto r = conflitsEnAttente(*base);
    EXPECT_TRUE(r.ok()) << r.message();
    return r.ok() ? r.valeur() : std::vector<ConflitSync>{};
  }

  std::string paquet(const Json& tables, const Json& tombstones = Json::array()) {
    // The members follow the exported form, so a test supplies only its tables and, if needed, its
    // tombstones.
    return Json{{"version_format", 1}, {"appareil_emetteur", "autre"}, {"genere_le", "2026-11-30T00:00:00.000Z"},
                {"tables", tables}, {"tombstones", tombstones}}
        .dump(2);
  }

  std::size_t entrees(const std::string& action) {
    std::size_t n = 0;
    for (const auto& e : journal()) n += e.action == action;
    return n;
  }
};

TEST_F(PaquetSync, ExportFormeEtImportDeSonPropreExport) {
  // Two writes bring "o1" to version 2, the version expected in the export. "f1" is a training
  // record and must not leave, and deleting "p1" leaves the single tombstone to be carried.
  ecrire(kTable, Json{{"id", "o1"}, {"designation", "Porte"}, {"prix_unitaire", 15000.0}});
  ecrire(kTable, Json{{"id", "o1"}, {"designation", "Porte isoplane"}});
  ecrire("caisse_menuiserie", Json{{"id", "k1"}, {"libelle_operation", "Avance"}, {"montant", 50000}});
  ecrire(kTable, Json{{"id", "f1"}, {"designation", "Essai"}}, "proprietaire", true);  // formation
  ecrire("personnel_atelier", Json{{"id", "p1"}, {"nom_complet", "Jean"}});
  ASSERT_TRUE(base->supprimerFiches("personnel_atelier", {"p1"}, "proprietaire").ok());

  auto e1 = exporterPaquetSync(*base, kT0 + 5);
  ASSERT_TRUE(e1.ok()) << e1.message();
  // The name holds kT0 + 5 in milliseconds, and genere_le below shows the same instant as
  // 10:00:00.005.
  EXPECT_EQ(e1->nomFichier, "sync-ztr-1795946400005.json");
  EXPECT_EQ(e1->suppressions, 1u);
  const Json p = Json::parse(e1->texte);
  // The member order is part of the format: it is checked on the parsed object, then on the start
  // of the raw text, which also fixes the two-space indent.
  std::vector<std::string> membres;
  for (const auto& [cle, v] : p.items()) membres.push_back(cle);
  EXPECT_EQ(membres, (std::vector<std::string>{"version_format", "appareil_emetteur", "genere_le", "tables",
                                               "tombstones"}));
  EXPECT_EQ(e1->texte.rfind("{\n  \"version_format\": 1,\n  \"appareil_emetteur\": \"", 0), 0u);
  EXPECT_EQ(p["genere_le"], "2026-11-29T10:00:00.005Z");
  ASSERT_EQ(p["tables"].size(), modulesAtelier().size());
  ASSERT_EQ(p["tables"][kTable].size(), 1u);  // la fiche de formation ne sort pas
  EXPECT_EQ(p["tables"][kTable][0], fiche(kTable, "o1"));
  EXPECT_EQ(p["tables"][kTable][0]["version_enregistrement"], 2);
  EXPECT_EQ(p["tombstones"][0]["id"], "p1");

  // Deux exports : même appareil, autre instant, mêmes tables.
  auto e2 = exporterPaquetSync(*base, kT0 + 9);
  ASSERT_TRUE(e2.ok());
  const Json p2 = Json::parse(e2->texte);
  EXPECT_EQ(p2["appareil_emetteur"], p["appareil_emetteur"]);
  EXPECT_NE(p2["genere_le"], p["genere_le"]);
  EXPECT_EQ(p2["tables"], p["tables"]);
  // Reopening the base proves that the identifier comes from storage and not from memory.
  rouvrir();
  auto e3 = exporterPaquetSync(*base, kT0 + 10);
  ASSERT_TRUE(e3.ok());
  EXPECT_EQ(Json::parse(e3->texte)["appareil_emetteur"], p["appareil_emetteur"]);

  // The picture is taken after the exports, because the first one stores the device identifier in
  // `meta`. Importing one's own export meets equal versions with equal contents and a tombstone
  // already known, so nothing may move, journal included.
  const std::string avant = etat();
  const auto bilan = importer(e1->texte);
  EXPECT_EQ(bilan.message(), "Synchronisation : 0 ajouté(s), 0 mis à jour, 0 supprimé(s), 0 conflit(s) à arbitrer.");
  EXPECT_EQ(etat(), avant);
}

TEST_F(PaquetSync, ImportAjouteRemplaceEtLeveLesConflits) {
  ecrire(kTable, Json{{"id", "a"}, {"designation", "Porte"}});                      // v1
  ecrire(kTable, Json{{"id", "b"}, {"designation", "Table"}, {"prix_unitaire", 1}});  // v1
  ecrire(kTable, Json{{"id", "b"}, {"prix_unitaire", 2}});                              // v2
  const std::size_t journalAvant = journal().size();

  // "a" is at version 1 here, so version 2 replaces it. "b" ties at version 2 with price 3 against
  // 2, which is a conflict. "n" is unknown and keeps its version 5.
  Json recueA = recue("a", 2, {{"designation", "Porte isoplane"}});
  Json recueB = recue("b", 2, {{"designation", "Table"}, {"prix_unitaire", 3}});
  Json neuve = recue("n", 5, {{"designation", "Neuve"}});
  const std::string texte =
      paquet(Json{{kTable, Json::array({recueA, recueB, neuve, Json{{"designation", "sans id"}}, Json{{"id", 7}}})}});
  const auto bilan = importer(texte);
  EXPECT_EQ(bilan.message(), "Synchronisation : 1 ajouté(s), 1 mis à jour, 0 supprimé(s), 1 conflit(s) à arbitrer. "
                             "2 élément(s) sans identifiant ignoré(s).");
  EXPECT_EQ(bilan.ignorees, 2u);
  EXPECT_EQ(fiche(kTable, "a"), recueA);  // telle quelle, sans version ni journal
  EXPECT_EQ(fiche(kTable, "n"), neuve);
  EXPECT_EQ(fiche(kTable, "b")["prix_unitaire"], 2);
  // Imported records are written without a journal entry of their own, unlike the local writes
  // that set up this test.
  EXPECT_EQ(journal().size(), journalAvant);

  // Les conflits survivent à un redémarrage ; un nouvel import du même paquet ne les double pas.
  rouvrir();
  auto attente = conflits();
  ASSERT_EQ(attente.size(), 1u);
  EXPECT_EQ(attente[0].id, "b");
  EXPECT_EQ(attente[0].distant, recueB);
  EXPECT_EQ(attente[0].local, fiche(kTable, "b"));
  // This time "a" and "n" are equal to what is stored, so they count for nothing. The conflict on
  // "b" is reported again, since the report covers this import, but the pending list still holds
  // one entry.
  EXPECT_EQ(importer(texte).message(),
            "Synchronisation : 0 ajouté(s), 0 mis à jour, 0 supprimé(s), 1 conflit(s) à arbitrer. "
            "2 élément(s) sans identifiant ignoré(s).");
  EXPECT_EQ(conflits().size(), 1u);

  ASSERT_TRUE(reporterConflits(*base).ok());
  EXPECT_TRUE(conflits().empty());
}

TEST_F(PaquetSync, TombstonesPlusRecentOuPlusAncienQueLaFiche) {
  // The clock puts the local writes on 29 November 2026, between the two deletion dates received
  // for "x" (1 November) and "y" (31 December).
  horloge.regler(kT0);
  ecrire(kTable, Json{{"id", "x"}, {"designation", "Modifiée après la suppression distante"}});
  ecrire(kTable, Json{{"id", "y"}, {"designation", "Modifiée avant la suppression distante"}});
  ecrire(kTable, Json{{"id", "z"}, {"designation", "Gardée"}});
  const Json recus = Json::array({
      Json{{"table", kTable}, {"id", "x"}, {"deleted_at", "2026-11-01T00:00:00.000Z"}, {"deleted_by", "autre"}},
      Json{{"table", kTable}, {"id", "y"}, {"deleted_at", "2026-12-31T00:00:00.000Z"}, {"deleted_by", "autre"}},
      Json{{"table", "inconnue"}, {"id", "q"}, {"deleted_at", "2026-12-31T00:00:00.000Z"}, {"deleted_by", "autre"}},
  });
  const auto bilan = importer(paquet(Json::object(), recus));
  // La suppression l'emporte toujours, quel que soit `modifie_le`.
  EXPECT_EQ(bilan.message(), "Synchronisation : 0 ajouté(s), 0 mis à jour, 2 supprimé(s), 0 conflit(s) à arbitrer.");
  EXPECT_TRUE(fiche(kTable, "x").is_null());
  EXPECT_TRUE(fiche(kTable, "y").is_null());
  EXPECT_FALSE(fiche(kTable, "z").is_null());
  // Three tombstones are stored but two records deleted: the one for the unknown table is kept
  // without counting, hence also nb=2 in the journal.
  EXPECT_EQ(tombstones().size(), 3u);  // celui d'une table inconnue est gardé
  const auto j = journal();
  EXPECT_EQ(j.back().action, "SYNC_TOMBSTONES");
  EXPECT_EQ(j.back().utilisateur, "chef");
  EXPECT_EQ(j.back().cible, "sync_locale");
  EXPECT_EQ(j.back().details, "nb=2");

  // Un paquet qui porte encore une fiche supprimée ici la ramène.
  EXPECT_EQ(importer(paquet(Json{{kTable, Json::array({recue("x", 1, {{"designation", "Revenue"}})})}})).ajoutes, 1u);
}

// Ce qui n'est pas une fiche est écarté sans être construit et compté ; une version hors de
// 1..2^53 − 1 écarte sa fiche, comptée à part ; une fiche sans version passe.
TEST_F(PaquetSync, ElementsEtVersionsHorsLimitesEcartesEtComptes) {
  // Written as raw text to control each number exactly. The five elements that are not objects
  // give `ignorees`; v0, v53, v64, vexp, vfrac and vtexte give `horsVersion`; ok, vmax and sans
  // are added. The bound lies between vmax, 2^53 − 1, which is accepted, and v53, 2^53, which is
  // not. The unknown member, the unknown table and the malformed tombstones add nothing to the
  // counts.
  const std::string texte =
      R"({"version_format":1,"inconnu":[[],[],{"a":[]}],"tables":{"catalogue_ouvrages":[[],[],3,"x",null,)"
      R"({"id":"ok","version_enregistrement":4},{"id":"v0","version_enregistrement":0},)"
      R"({"id":"v53","version_enregistrement":9007199254740992},)"
      R"({"id":"v64","version_enregistrement":18446744073709551615},)"
      R"({"id":"vexp","version_enregistrement":1e300},{"id":"vfrac","version_enregistrement":2.5},)"
      R"({"id":"vtexte","version_enregistrement":"3"},{"id":"vmax","version_enregistrement":9007199254740991},)"
      R"({"id":"sans"}],"autre_table":[[],[]]},"tombstones":[[],1]})";
  const auto bilan = importer(texte);
  EXPECT_EQ(bilan.ajoutes, 3u);
  EXPECT_EQ(bilan.ignorees, 5u);
  EXPECT_EQ(bilan.horsVersion, 6u);
  EXPECT_EQ(bilan.message(), "Synchronisation : 3 ajouté(s), 0 mis à jour, 0 supprimé(s), 0 conflit(s) à arbitrer. "
                             "5 élément(s) sans identifiant ignoré(s). "
                             "6 fiche(s) à version d'enregistrement hors limites ignorée(s).");
  for (const char* id : {"ok", "vmax", "sans"}) EXPECT_FALSE(fiche(kTable, id).is_null()) << id;
  for (const char* id : {"v0", "v53", "v64", "vexp", "vfrac", "vtexte"}) EXPECT_TRUE(fiche(kTable, id).is_null()) << id;
}

TEST_F(PaquetSync, PaquetMalformeRefuseSansRienEcrire) {
  ecrire(kTable, Json{{"id", "a"}, {"designation", "Porte"}});
  ASSERT_TRUE(base->supprimerFiches("caisse_menuiserie", {"k"}, "proprietaire").ok());
  // The tombstone aims at the record just written and `ajout` brings a new one, so a packet
  // applied in part would show in the state of the base.
  const Json tomb = Json::array({Json{{"table", kTable}, {"id", "a"}, {"deleted_at", "x"}, {"deleted_by", "y"}}});
  const Json ajout = Json::array({recue("n", 1, {})});
  // The brackets are balanced and the JSON is well formed: the hundred nested arrays are what this
  // text tests.
  std::string profond = R"({"version_format":1,"tables":{"catalogue_ouvrages":[{"id":"n","p":)";
  profond += std::string(100, '[') + std::string(100, ']') + "}]}}";
  const std::vector<std::string> textes = {
      "pas du json",
      "",
      "[]",
      R"({"version_format":2,"tables":{},"tombstones":[]})",
      R"({"version_format":"1","tables":{}})",
      R"({"tables":{"catalogue_ouvrages":[]}})",
      // Les suppressions et l'ajout ne passent pas quand une autre table n'est pas une liste.
      Json{{"version_format", 1}, {"tombstones", tomb}, {"tables", Json{{kTable, ajout}, {"caisse_menuiserie", Json::object()}}}}.dump(),
      Json{{"version_format", 1}, {"tombstones", tomb}, {"tables", Json::array()}}.dump(),
      Json{{"version_format", 1}, {"tombstones", Json::object()}, {"tables", Json{{kTable, ajout}}}}.dump(),
      profond,
      Json{{"version_format", 1}, {"tombstones", tomb}}.dump() + " déchet",
  };
  // The state is compared after each text, so a failure names the packet that left a trace.
  const std::string avant = etat();
  for (const auto& t : textes) {
    auto r = importerPaquetSync(*base, t, "chef");
    ASSERT_FALSE(r.ok()) << t;
    EXPECT_EQ(r.err().code, CodeErreur::Invalide);
    EXPECT_EQ(r.message(), "Fichier de synchronisation invalide.");
    EXPECT_EQ(etat(), avant) << t;
  }
  // Plus de 256 Mio : refusé avant toute lecture.
  std::string enorme = Json{{"version_format", 1}, {"tombstones", tomb}}.dump();
  // Spaces after the document are legal JSON; they take the text one byte over the cap.
  enorme.resize(kTaillePaquetSyncMax + 1, ' ');
  EXPECT_EQ(importerPaquetSync(*base, enorme, "chef").message(), "Fichier de synchronisation invalide.");
  EXPECT_EQ(etat(), avant);
}

// Import et écritures du cycle d'échange en même temps sur la même fiche : chaque numéro de
// version n'est écrit que par un seul écrivain. Si l'import lisait la table hors de sa
// transaction, une écriture glissée entre sa lecture et son écriture serait écrasée à numéro
// égal et le même numéro apparaîtrait deux fois.
TEST_F(PaquetSync, ImportSerialiseAvecLesAutresEcritures) {
  ecrire(kTable, Json{{"id", "r"}, {"prix_unitaire", 0}});
  std::vector<std::uint64_t> versionsCycle;
  std::atomic<bool> fin{false};
  // The thread competes for the same record through the ordinary write path. It alone fills
  // versionsCycle, and the test reads that list after join(), so no lock is needed.
  std::thread cycle([&] {
    for (int i = 1; i <= 150 && !fin; ++i) {
      auto r = base->enregistrerFiche(kTable, Json{{"id", "r"}, {"prix_unitaire", i}}, "collab");
      if (r.ok()) versionsCycle.push_back(r->at("version_enregistrement").get<std::uint64_t>());
    }
  });
  std::vector<std::uint64_t> versionsImport;
  // Tant que le cycle écrit, un import peut perdre chaque course : on poursuit jusqu'à un import
  // écrit, ce qui finit au plus tard avec les 150 écritures du cycle.
  for (int k = 0; k < 150 || versionsImport.empty(); ++k) {
    auto lue = base->lireUn(kTable, "r");
    ASSERT_TRUE(lue.ok() && lue.valeur());
    // The version is chosen from a read made outside the import, on purpose: the other thread may
    // write that number first. With 7 read and 8 sent, a cycle that has reached 8 makes a
    // conflict, and one that has reached 9 makes the import do nothing. The negative price never
    // equals the 1 to 150 of the cycle, so a tie between the two writers is not mistaken for equal
    // content.
    const int v = lue.valeur()->at("version_enregistrement").get<int>() + 1;
    const std::string texte = paquet(Json{{kTable, Json::array({recue("r", v, {{"prix_unitaire", -k}})})}});
    auto b = importerPaquetSync(*base, texte, "chef");
    ASSERT_TRUE(b.ok()) << b.message();
    // A version is noted only when the import really replaced the record; a lost race leaves
    // misAJour at 0.
    if (b->misAJour == 1) versionsImport.push_back(static_cast<std::uint64_t>(v));
  }
  fin = true;
  cycle.join();
  // insert() reports false for a number already present, so a version written by both sides, or
  // twice by one, fails here.
  std::set<std::uint64_t> vues;
  for (auto v : versionsCycle) EXPECT_TRUE(vues.insert(v).second) << "version " << v << " écrite deux fois";
  for (auto v : versionsImport) EXPECT_TRUE(vues.insert(v).second) << "version " << v << " écrite deux fois";
  EXPECT_FALSE(versionsImport.empty());
}

// Starts each test with one pending conflict: three local writes reach version 3 at price 120, and
// the packet brings version 3 at price 130. The clock then moves on by a minute, so a date set by
// the resolution can be told from those of the setup.
class ConflitEnAttente : public PaquetSync {
 protected:
  void SetUp() override {
    PaquetSync::SetUp();
    ecrire(kTable, Json{{"id", kId}, {"designation", "Porte"}, {"prix_unitaire", 100}});
    ecrire(kTable, Json{{"id", kId}, {"prix_unitaire", 110}});
    ecrire(kTable, Json{{"id", kId}, {"prix_unitaire", 120}});  // v3
    distant = recue(kId, 3, {{"designation", "Porte"}, {"prix_unitaire", 130}});
    ASSERT_EQ(importer(paquet(Json{{kTable, Json::array({distant})}})).conflits.size(), 1u);
    horloge.regler(kT0 + 60000);
  }
  // Sixteen characters long, because the resolution message is expected to show the first ten.
  static constexpr const char* kId = "0123456789abcdef";
  Json distant;
};

TEST_F(ConflitEnAttente, GarderLocalOuPrendreDistant) {
  // The order of the two choices matters: keeping the local record first brings it to version 4,
  // and the second round builds its conflict on that version.
  for (const auto choix : {ChoixConflit::Local, ChoixConflit::Distant}) {
    if (choix == ChoixConflit::Distant) {
      // Nouveau conflit sur la fiche désormais en version 4, avec un tombstone posé entre-temps.
      distant = recue(kId, 4, {{"designation", "Porte distante"}});
      ASSERT_EQ(importer(paquet(Json{{kTable, Json::array({distant})}})).conflits.size(), 1u);
      // The record stays in place while a tombstone names it; the end of the round expects the
      // resolution to have removed that tombstone.
      ASSERT_TRUE(base->fusionnerTombstones(Json::array({Json{{"table", kTable}, {"id", kId}}})).ok());
    }
    const Json avant = fiche(kTable, kId);
    auto r = resoudreConflit(*base, kTable, kId, choix, "chef", kT0 + 60000);
    ASSERT_TRUE(r.ok()) << r.message();
    EXPECT_TRUE(r->resolu);
    EXPECT_TRUE(r->restants.empty());
    const bool local = choix == ChoixConflit::Local;
    EXPECT_EQ(r->message, std::string("Conflit résolu sur 0123456789 (") +
                              (local ? "version locale conservée" : "version distante appliquée") + ").");
    const Json apres = fiche(kTable, kId);
    // The kept record is written above the version in conflict, whichever side wins: 3 gives 4,
    // then 4 gives 5.
    const int version = local ? 4 : 5;
    EXPECT_EQ(apres["version_enregistrement"], version);
    EXPECT_EQ(apres["modifie_le"], "2026-11-29T10:01:00.000Z");
    // The resolution is a write of its own: its op_uuid is neither that of the old local record
    // nor that of the received one.
    EXPECT_NE(apres["op_uuid"], avant["op_uuid"]);
    EXPECT_NE(apres["op_uuid"], distant["op_uuid"]);
    // Keeping the local record keeps its 120. Applying the distant one removes the price, since
    // that record has none: it is taken whole.
    EXPECT_EQ(apres.contains("prix_unitaire") ? apres["prix_unitaire"] : Json(), local ? Json(120) : Json());
    if (!local) {
      EXPECT_EQ(apres["designation"], "Porte distante");
    }
    EXPECT_TRUE(conflits().empty());
    EXPECT_TRUE(tombstones().empty());
    const auto e = journal().back();
    EXPECT_EQ(e.action, local ? "CONFLIT_RESOLU_LOCAL" : "CONFLIT_RESOLU_DISTANT");
    EXPECT_EQ(e.utilisateur, "chef");
    EXPECT_EQ(e.cible, std::string(kTable) + ":" + kId);
    EXPECT_EQ(e.details, "version=" + std::to_string(version));
  }
  EXPECT_TRUE(base->verifierJournal()->intact);
}

TEST_F(ConflitEnAttente, FicheQuiABougeDonneUnConflitNeuf) {
  rouvrir();  // le conflit a survécu
  // This write takes the record to version 4 while the pending conflict still describes version 3.
  const Json bougee = ecrire(kTable, Json{{"id", kId}, {"prix_unitaire", 125}}, "collab");  // v4, cycle d'échange
  const std::size_t nbResolus = entrees("CONFLIT_RESOLU_LOCAL");
  auto r = resoudreConflit(*base, kTable, kId, ChoixConflit::Local, "chef", kT0 + 60000);
  ASSERT_TRUE(r.ok()) << r.message();
  // The call succeeds without resolving anything: a record that has moved is an ordinary outcome,
  // told by `resolu`, and not an error.
  EXPECT_FALSE(r->resolu);
  EXPECT_EQ(r->message, "Cette fiche a changé depuis le conflit : comparez de nouveau les deux versions.");
  EXPECT_EQ(fiche(kTable, kId), bougee);  // rien d'écrasé
  EXPECT_EQ(entrees("CONFLIT_RESOLU_LOCAL"), nbResolus);
  auto attente = conflits();
  // The entry is replaced, not doubled: its local side is now the record that moved, and its
  // distant side is unchanged.
  ASSERT_EQ(attente.size(), 1u);
  EXPECT_EQ(attente[0].local, bougee);
  EXPECT_EQ(attente[0].distant, distant);

  // Le conflit neuf se résout au-dessus de la version qui a bougé.
  auto r2 = resoudreConflit(*base, kTable, kId, ChoixConflit::Distant, "chef", kT0 + 60000);
  ASSERT_TRUE(r2.ok()) << r2.message();
  EXPECT_TRUE(r2->resolu);
  // The distant record arrived as version 3 but is written as 5, above the local 4, so the version
  // never goes back.
  EXPECT_EQ(fiche(kTable, kId)["version_enregistrement"], 5);
  EXPECT_EQ(fiche(kTable, kId)["prix_unitaire"], 130);

  // The previous call used up the conflict, so a further resolution finds nothing and this time
  // returns an error.
  auto r3 = resoudreConflit(*base, kTable, kId, ChoixConflit::Local, "chef", kT0 + 60000);
  ASSERT_FALSE(r3.ok());
  EXPECT_EQ(r3.err().code, CodeErreur::Introuvable);
}

}  // namespace
}  // namespace korvan
