// L'argent de l'atelier lu par le cœur : la table partagée avec l'interface
// (modules/vecteurs-accueil.json), puis les fiches qui changent, et le plan de SQLite.
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <utility>
#include <vector>

#include "core/store/base_donnees.h"
#include "core/store/detail/index_accueil.h"
#include "core/store/ecriture_groupee.h"
#include "core/store/essai_base.h"

namespace korvan {
namespace {

using essai::BaseEssai;

// Parsed once, on the first call, then kept for the whole run: the returned reference stays valid,
// so a test can loop over its cases without copying them. Text that lireJson can't read gives a
// null Json instead of an exception.
const Json& vecteurs() {
  static const Json v = [] {
    std::ifstream f(KORVAN_VECTEURS_ACCUEIL);
    std::stringstream contenu;
    contenu << f.rdbuf();
    auto lu = lireJson(contenu.str());
    return lu ? *lu : Json();
  }();
  return v;
}

// Each pair maps a key of a case's "tables" object to the table that receives its records. poser
// walks it in this order, so each case must have the three keys: at() throws on a missing one.
constexpr const char* kTables[][2] = {
    {"commandes", "commandes_menuiserie"}, {"stocks", "stock_bois_quincaillerie"}, {"caisse", "caisse_menuiserie"}};

class ArgentAtelier : public BaseEssai {
 protected:
  // Écrit les fiches d'un cas ; `est_formation` devient une fiche du mode formation.
  static void poser(BaseDonnees& b, const Json& tables) {
    // Each record is a copy because two members are taken out before writing: the training flag
    // travels as an argument of enregistrerFiche, and the example's own id is not sent. A failed
    // ASSERT_TRUE leaves this helper only; the calling test goes on and fails on its figures.
    for (const auto& [cle, table] : kTables) {
      for (Json f : tables.at(cle)) {
        const bool formation = f.value("est_formation", false);
        f.erase("est_formation");
        f.erase("id");
        auto r = b.enregistrerFiche(table, f, "proprietaire", formation);
        ASSERT_TRUE(r.ok()) << r.message();
      }
    }
  }

  Json argent(std::int64_t jour) { return argent(*base, jour); }
  // Takes the database as an argument because TablePartagee opens its own for each case; the
  // overload above uses the fixture's. On failure the test is marked failed and a null Json comes
  // back, so the caller can still run its comparisons.
  static Json argent(BaseDonnees& b, std::int64_t jour) {
    auto r = b.argentAtelier(jour);
    EXPECT_TRUE(r.ok()) << r.message();
    return r.ok() ? r.valeur() : Json();
  }
};

// Compares the count, then the numbers and day gaps as two ordered arrays: the same deliveries in
// another order fail. The ids are not known in advance, so they only have to be present and not
// empty.
void verifierLivraisons(const Json& obtenu, const Json& attendu) {
  EXPECT_EQ(obtenu["nombre"], attendu["nombre"]);
  Json numeros = Json::array(), ecarts = Json::array();
  for (const auto& l : obtenu["lignes"]) {
    numeros.push_back(l["numero"]);
    ecarts.push_back(l["ecart"]);
    EXPECT_FALSE(l["id"].get<std::string>().empty());
  }
  EXPECT_EQ(numeros, attendu["numeros"]);
  EXPECT_EQ(ecarts, attendu["ecarts"]);
}

TEST_F(ArgentAtelier, TablePartagee) {
  // Deux chemins : les apports lus d'un coup (premier calcul après les écritures), puis tenus
  // fiche par fiche (un calcul fait avant, chaque fiche écrite ensuite).
  for (const bool finParFiche : {false, true})
  for (const Json& cas : vecteurs()["argentAtelier"]) {
    // Both passes run the same cases, so the trace has to give the path as well as the case name
    // for a failure to be located.
    SCOPED_TRACE(cas["cas"].get<std::string>() + (finParFiche ? " (fiche par fiche)" : " (d'un coup)"));
    // Une base neuve par cas.
    essai::DossierTemporaire d;
    auto b = BaseDonnees::ouvrir(d.chemin(), horloge);
    ASSERT_TRUE(b.ok()) << b.message();
    // This computation on the empty database marks the contributions as ready. The records written
    // next are then picked up by their noted keys in the second computation, whereas without it
    // that computation reads the three tables whole.
    if (finParFiche) argent(*b.valeur(), cas["aujourdhui"].get<std::int64_t>());
    poser(*b.valeur(), cas["tables"]);
    const Json r = argent(*b.valeur(), cas["aujourdhui"].get<std::int64_t>());
    const Json& a = cas["attendu"];
    // The amount due is a sum of floating point numbers, so it is compared within a few units of
    // the last place; the figures below must be equal as JSON values.
    EXPECT_DOUBLE_EQ(r["resteARecouvrer"].get<double>(), a["resteARecouvrer"].get<double>());
    EXPECT_EQ(r["clientsDebiteurs"], a["clientsDebiteurs"]);
    EXPECT_EQ(r["caisseMois"], a["caisseMois"]);
    EXPECT_EQ(r["soldeCaisse"], a["soldeCaisse"]);
    EXPECT_EQ(r["stockBas"], a["stockBas"]);
    // Les créances, des mêmes apports.
    auto creances = b.valeur()->creancesClients(0, 100);
    ASSERT_TRUE(creances.ok()) << creances.message();
    Json numeros = Json::array(), jours = Json::array();
    for (const auto& l : creances.valeur()["lignes"]) {
      numeros.push_back(l["numero"]);
      jours.push_back(l["jourReference"]);
    }
    EXPECT_EQ(numeros, a["creances"]["numeros"]);
    EXPECT_EQ(jours, a["creances"]["jours"]);
    EXPECT_EQ(creances.valeur()["total"], a["creances"]["total"]);
    EXPECT_EQ(creances.valeur()["nombre"], a["creances"]["nombre"]);
    verifierLivraisons(r["livraisonsEnRetard"], a["livraisonsEnRetard"]);
    verifierLivraisons(r["livraisonsAVenir"], a["livraisonsAVenir"]);
    // Months are numbered year * 12 + month, with January as 0. Index 11 must hold 2026 * 12 + 11
    // = 24323, December 2026, so the cases of the shared table have to keep their "aujourdhui" in
    // that month.
    ASSERT_EQ(r["mois"].size(), static_cast<std::size_t>(kNbMoisGraphique));
    EXPECT_EQ(r["mois"][11]["mois"], 2026 * 12 + 11);
    for (std::size_t i = 0; i < r["mois"].size(); ++i) {
      const std::string k = std::to_string(i);
      // The expected months are sparse: the shared table lists only the indexes that have
      // movements, and a month it leaves out must be exactly zero in receipts and expenses.
      const Json attendu = a["mois"].contains(k) ? a["mois"][k] : Json::array({0, 0});
      EXPECT_EQ((Json::array({r["mois"][i]["recettes"], r["mois"][i]["depenses"]})), attendu) << "mois " << i;
    }
  }
}

// Walks one order and one stock record through creation, change and deletion, with a computation
// after each step. Any step whose key were not noted would leave the previous figure in place and
// fail here.
TEST_F(ArgentAtelier, SuitLesEcrituresEtLesSuppressions) {
  const std::int64_t jour = 20806;  // 19/12/2026
  // Besides checking the empty case, this first call makes the contributions ready, so the rest of
  // the test goes through the record by record path.
  EXPECT_EQ(argent(jour)["resteARecouvrer"], 0);
  // Delivery on 20/12/2026 is day 20807, one day after "jour": the order counts as upcoming now
  // and as late at jour + 2, which is 21/12/2026, without any write in between.
  const Json c = ecrire("commandes_menuiserie", Json{{"nom_client", "Mme Okemba"}, {"reste_a_payer", 70000},
                                                     {"date_livraison", "20/12/2026"}, {"numero_commande", "CMD-1"}});
  Json r = argent(jour);
  EXPECT_EQ(r["resteARecouvrer"], 70000);
  EXPECT_EQ(r["livraisonsAVenir"]["nombre"], 1);
  // La réponse gardée suit aussi le jour : deux jours plus tard, la livraison est en retard.
  EXPECT_EQ(argent(jour + 2)["livraisonsEnRetard"]["nombre"], 1);
  // Going back to the earlier day must drop the answer kept for the later one: the kept answer
  // depends on the day as much as on the writes.
  EXPECT_EQ(argent(jour)["livraisonsEnRetard"]["nombre"], 0);
  Json modifiee = c;
  modifiee.erase("op_uuid");  // une nouvelle opération, pas la même rejouée
  modifiee["statut"] = "Livré & Soldé";
  modifiee["reste_a_payer"] = 0;
  ecrire("commandes_menuiserie", modifiee);
  r = argent(jour);
  EXPECT_EQ(r["resteARecouvrer"], 0);
  EXPECT_EQ(r["livraisonsAVenir"]["nombre"], 0);
  // A stock of 1 under a threshold of 4 is low. Once deleted, the record is no longer found by its
  // key, and its contribution must be withdrawn rather than left as it was.
  const Json s = ecrire("stock_bois_quincaillerie", Json{{"stock_actuel", 1}, {"seuil_alerte", 4}});
  EXPECT_EQ(argent(jour)["stockBas"], 1);
  ASSERT_TRUE(base->supprimerFiches("stock_bois_quincaillerie", {s["id"].get<std::string>()}, "proprietaire").ok());
  EXPECT_EQ(argent(jour)["stockBas"], 0);
}

// Tenu fiche par fiche, l'argent de l'atelier rend exactement le recalcul complet des tables,
// après chaque sorte d'écriture et à plusieurs jours (écarts des livraisons, changement de mois).
TEST_F(ArgentAtelier, TenuFicheParFicheEgalAuRecalcul) {
  // The reference is argentAtelierRecalcule, which builds fresh contributions from the three
  // tables and leaves the kept ones alone. Steps share one database and build on each other, so
  // their order matters: later ones reuse c1, s1, k1 and positions in ids.
  const std::int64_t jour = 20806;  // 19/12/2026
  const char* kC = "commandes_menuiserie";
  const char* kS = "stock_bois_quincaillerie";
  const char* kK = "caisse_menuiserie";
  std::vector<std::string> ids;
  // Ids are stored in order of creation and later steps pick them by position: ids[0] is CMD-1,
  // ids[1] is CMD-2, ids[2] is CMD-3. Inserting a record earlier in the sequence shifts these
  // targets.
  const auto id = [&](const Json& f) {
    ids.push_back(f["id"].get<std::string>());
    return ids.back();
  };
  const auto nouvelle = [](Json f) {
    f.erase("op_uuid");
    return f;
  };
  // A batch has two levels of result: the call as a whole, then one outcome per record. Both are
  // checked, otherwise a refused record would silently weaken the comparison and shift the
  // positions in ids.
  const auto lot = [&](const char* table, const Json& fiches) {
    auto r = base->enregistrerFiches(table, fiches, "proprietaire");
    ASSERT_TRUE(r.ok()) << r.message();
    for (const auto& issue : r.valeur()) {
      ASSERT_TRUE(issue.ok()) << issue.message();
      id(issue.valeur());
    }
  };
  Json c1, s1, k1;

  const std::vector<std::pair<const char*, std::function<void()>>> etapes = {
      {"commande due, livraison proche",
       [&] {
         c1 = ecrire(kC, {{"numero_commande", "CMD-1"}, {"nom_client", "Mme Okemba"}, {"reste_a_payer", 70000},
                          {"date_livraison", "22/12/2026"}, {"date_commande", "01/12/2026"}});
         id(c1);
       }},
      {"lot varié (reste en texte, dates illisibles, même client, sans livraison)",
       [&] {
         // Amounts come as text, as a fraction and as a value close to zero. The last two orders
         // share number, client and delivery date, so the two ways of computing must also agree on
         // the order of lines that tie.
         lot(kC, Json::array({Json{{"numero_commande", "CMD-2"}, {"nom_client", "Mme Okemba"}, {"reste_a_payer", "15000.5"},
                                   {"date_livraison", "31/02/2026"}, {"date_commande", "03/11/2026"}},
                              Json{{"numero_commande", "CMD-3"}, {"nom_client", "M. Ngoma"}, {"reste_a_payer", 0.25},
                                   {"date_commande", "05/10/2026"}},
                              Json{{"numero_commande", "CMD-4"}, {"nom_client", "Atelier Sita"}, {"reste_a_payer", 120000},
                                   {"date_livraison", "10/12/2026"}, {"statut", "Vernissage"}},
                              Json{{"numero_commande", "CMD-4"}, {"nom_client", "Atelier Sita"}, {"reste_a_payer", 1e-9},
                                   {"date_livraison", "10/12/2026"}}}));
       }},
      {"commande soldée et livrée",
       [&] {
         Json f = nouvelle(c1);
         f["reste_a_payer"] = 0;
         f["statut"] = "Livré & Soldé";
         c1 = ecrire(kC, f);
       }},
      {"fiche du mode formation (ne compte pas)",
       [&] { ecrire(kC, {{"numero_commande", "FORM-1"}, {"reste_a_payer", 999}, {"date_livraison", "19/12/2026"}}, "proprietaire", true); }},
      {"stock au seuil, caisse du mois et d'avant",
       [&] {
         s1 = ecrire(kS, {{"stock_actuel", 2}, {"seuil_alerte", "4"}});
         id(s1);
         // The second record has a threshold made of blanks, a value that is present but holds no
         // number.
         lot(kS, Json::array({Json{{"stock_actuel", 9}, {"seuil_alerte", 4}}, Json{{"stock_actuel", 0}, {"seuil_alerte", "  "}}}));
         // 0.1 and 0.2 have no exact binary form, so a running total can depend on the order of
         // additions. The comparison is exact, hence the kept totals must give the very same
         // number as a full reading, even after this line is corrected or deleted.
         k1 = ecrire(kK, {{"date_operation", "02/12/2026"}, {"montant_entree", 50000}, {"montant_sortie", "0.1"}});
         id(k1);
         lot(kK, Json::array({Json{{"date_operation", "15/01/2026"}, {"montant_sortie", 20000}},
                              Json{{"date_operation", "xx"}, {"montant_entree", 0.2}},
                              Json{{"date_operation", "30/11/2026"}, {"montant_entree", 0.1}}}));
       }},
      {"stock réapprovisionné, opération corrigée",
       [&] {
         Json s = nouvelle(s1);
         s["stock_actuel"] = 40;
         s1 = ecrire(kS, s);
         Json k = nouvelle(k1);
         // The operation moves from December to November, so its amounts must leave one month and
         // enter the other.
         k["date_operation"] = "02/11/2026";
         k1 = ecrire(kK, k);
       }},
      {"suppressions dans les trois tables",
       [&] {
         // The batch mixes a known id with one that doesn't exist; the call must still succeed and
         // delete CMD-2.
         ASSERT_TRUE(base->supprimerFiches(kC, {ids[1], "absente"}, "proprietaire").ok());
         ASSERT_TRUE(base->supprimerFiches(kS, {s1["id"].get<std::string>()}, "proprietaire").ok());
         ASSERT_TRUE(base->supprimerFiches(kK, {k1["id"].get<std::string>()}, "proprietaire").ok());
       }},
      {"changements tirés du réseau d'équipe (écriture, suppression)",
       [&] {
         // One batch with two writes and a deletion over two tables. The first member of each
         // change is false for a record to write and true for a deletion; here the deletion
         // targets ids[2], CMD-3.
         std::vector<ChangementFiche> suite = {
             {false, kC, "awa", Json{{"id", "equipe-1"}, {"op_uuid", "op-e1"}, {"numero_commande", "CMD-TEL"},
                                     {"nom_client", "M. Ngoma"}, {"reste_a_payer", 85000}, {"date_livraison", "18/12/2026"}},
              {}, std::nullopt},
             {true, kC, "awa", Json(), ids[2], std::nullopt},
             {false, kK, "awa", Json{{"id", "equipe-k"}, {"op_uuid", "op-ek"}, {"date_operation", "19/12/2026"},
                                     {"montant_entree", 85000}},
              {}, std::nullopt}};
         const auto bilan = base->ecrireChangements(suite);
         ASSERT_FALSE(bilan.echec);
       }},
      {"tombstones reçus",
       [&] { ASSERT_TRUE(base->appliquerTombstones(Json::array({Json{{"table", kC}, {"id", "equipe-1"}}}), "sync").ok()); }},
      {"exemples chargés", [&] { ASSERT_TRUE(base->genererExemples("proprietaire").ok()); }},
      {"exemples effacés", [&] { ASSERT_TRUE(base->effacerExemples("proprietaire").ok()); }},
      {"restauration d'une sauvegarde (commandes et caisse remplacées)",
       [&] {
         // The document names orders and cash but not stock. An empty list is a replacement too:
         // the cash table must end up empty, and its old contributions with it.
         Json doc = {{kC, Json::array({Json{{"id", "r-1"}, {"version", 1}, {"numero_commande", "R-1"}, {"nom_client", "Mme Okemba"},
                                            {"reste_a_payer", 5000}, {"date_commande", "01/01/2026"}}})},
                     {kK, Json::array()}};
         auto r = base->remplacerTablesModules(doc, "proprietaire");
         ASSERT_TRUE(r.ok()) << r.message();
       }},
  };

  // Computes the expected values first, straight from the tables, then asks for the kept ones for
  // the same day.
  const auto comparer = [&](std::int64_t j) {
    auto attendu = base->argentAtelierRecalcule(j);
    ASSERT_TRUE(attendu.ok()) << attendu.message();
    EXPECT_EQ(argent(j), attendu.valeur()["argent"]) << "jour " << j;
    auto creances = base->creancesClients(0, 100000);
    ASSERT_TRUE(creances.ok()) << creances.message();
    EXPECT_EQ(creances.valeur(), attendu.valeur()["creances"]);
    // Une page : les mêmes lignes, le total et le nombre de toutes.
    auto page = base->creancesClients(1, 2);
    ASSERT_TRUE(page.ok());
    Json lignes = Json::array();
    const Json& toutes = attendu.valeur()["creances"]["lignes"];
    // A page starting at 1 with 2 lines covers indexes 1 and 2 of the full list, or fewer when the
    // list is shorter; with at most one line the expected page is empty.
    for (std::size_t i = 1; i < toutes.size() && i < 3; ++i) lignes.push_back(toutes[i]);
    EXPECT_EQ(page.valeur()["lignes"], lignes);
    EXPECT_EQ(page.valeur()["total"], attendu.valeur()["argent"]["resteARecouvrer"]);
    EXPECT_EQ(page.valeur()["nombre"], attendu.valeur()["creances"]["nombre"]);
  };
  // Run before the first step, on the empty database, so that the contributions are ready and each
  // later step is followed by its changes.
  comparer(jour);
  bool vuCreance = false, vuRetard = false;
  for (const auto& [nom, etape] : etapes) {
    SCOPED_TRACE(nom);
    etape();
    // From 19/12/2026 these days are 28/12/2026 in the same month, 02/02/2027 in the next year and
    // 14/11/2025 before the dated records, so the same contributions are judged with different
    // gaps and months.
    for (const std::int64_t j : {jour, jour + 9, jour + 45, jour - 400}) comparer(j);
    const Json a = argent(jour);
    vuCreance = vuCreance || a["resteARecouvrer"] != 0;
    vuRetard = vuRetard || a["livraisonsEnRetard"]["nombre"] != 0;
  }
  // La suite a bien produit des créances et des retards (sinon l'égalité ne prouverait rien).
  EXPECT_TRUE(vuCreance);
  EXPECT_TRUE(vuRetard);
}

TEST_F(ArgentAtelier, CreancesLaPlusAncienneDAbord) {
  // Ordre : jour de livraison, sinon de commande ; sans date lisible en dernier ; à égalité,
  // par numéro. Les soldées et les fiches de formation n'y sont pas.
  ecrire("commandes_menuiserie", {{"numero_commande", "B"}, {"reste_a_payer", 10}, {"date_livraison", "05/12/2026"}});
  // Written after B with the same delivery day, A must still come first: the tie is settled by
  // number, not by order of writing.
  ecrire("commandes_menuiserie", {{"numero_commande", "A"}, {"reste_a_payer", 20}, {"date_livraison", "05/12/2026"}});
  ecrire("commandes_menuiserie", {{"numero_commande", "C"}, {"reste_a_payer", 30}, {"date_commande", "01/12/2026"}});
  ecrire("commandes_menuiserie", {{"numero_commande", "D"}, {"reste_a_payer", 40}});
  ecrire("commandes_menuiserie", {{"numero_commande", "E"}, {"reste_a_payer", 0}, {"date_commande", "01/01/2020"}});
  ecrire("commandes_menuiserie", {{"numero_commande", "F"}, {"reste_a_payer", 50}, {"date_commande", "01/01/2020"}}, "proprietaire",
         true);
  auto r = base->creancesClients(0, 10);
  ASSERT_TRUE(r.ok()) << r.message();
  Json numeros = Json::array(), jours = Json::array(), livraison = Json::array();
  for (const auto& l : r.valeur()["lignes"]) {
    numeros.push_back(l["numero"]);
    jours.push_back(l["jourReference"]);
    livraison.push_back(l["depuisLivraison"]);
  }
  // C comes first through its order date, 01/12/2026 (day 20788), then A and B through their
  // delivery date, 05/12/2026 (day 20792), then D, which has no date and gets a null day. The
  // total is 10 + 20 + 30 + 40 = 100.
  EXPECT_EQ(numeros, (Json{"C", "A", "B", "D"}));
  EXPECT_EQ(jours, (Json{20788, 20792, 20792, nullptr}));
  EXPECT_EQ(livraison, (Json{false, true, true, false}));
  EXPECT_EQ(r.valeur()["total"], 100);
  EXPECT_EQ(r.valeur()["nombre"], 4);
  // Au-delà de la fin : aucune ligne, le total de toutes.
  r = base->creancesClients(10, 10);
  ASSERT_TRUE(r.ok());
  EXPECT_TRUE(r.valeur()["lignes"].empty());
  EXPECT_EQ(r.valeur()["total"], 100);
}

TEST_F(ArgentAtelier, LignesBorneesEtComptees) {
  // 20 commandes en retard : trois lignes, les plus anciennes, et le compte entier.
  for (int i = 1; i <= 20; ++i) {
    // Ten characters for dd/mm/yyyy plus the final zero.
    char date[11];
    std::snprintf(date, sizeof date, "%02d/11/2026", i);
    ecrire("commandes_menuiserie", Json{{"numero_commande", "CMD-" + std::to_string(100 + i)}, {"date_livraison", date}});
  }
  const Json r = argent(20806)["livraisonsEnRetard"];
  EXPECT_EQ(r["nombre"], 20);
  ASSERT_EQ(r["lignes"].size(), kLignesLivraisonMax);
  // Order i is due on day i of November and is numbered 100 + i, so the three oldest are CMD-101
  // to CMD-103.
  EXPECT_EQ(r["lignes"][0]["numero"], "CMD-101");
  EXPECT_EQ(r["lignes"][2]["numero"], "CMD-103");
  EXPECT_EQ(r["lignes"][0]["date"], "01/11/2026");
}

TEST_F(ArgentAtelier, LectureParLIndexDeLAccueil) {
  // Le plan parcourt l'index de l'accueil, jamais la table entière.
  essai::SqlBrut sql(fichier());
  // Runs the very query text that the computation uses, so a change to an index expression or to
  // the query that makes SQLite give up the index fails here.
  for (const auto* index : detail::indexAccueil()) {
    SCOPED_TRACE(index->nom);
    std::string plan;
    // The last column of each EXPLAIN QUERY PLAN row holds the readable step. SQLite writes SEARCH
    // when an index bounds the rows visited and SCAN when it goes through them all.
    for (const auto& l : sql.lignes("EXPLAIN QUERY PLAN " + detail::requeteAccueil(*index))) plan += l.back() + "\n";
    EXPECT_NE(plan.find("USING INDEX " + index->nom), std::string::npos) << plan;
    EXPECT_EQ(plan.find("SCAN"), std::string::npos) << plan;
  }
}

}  // namespace
}  // namespace korvan
