/*
 * Pins the content of the built-in module definitions and the behaviour of the small functions
 * that search them. The first tests go through modulesAtelier(), which parses the embedded JSON
 * once on first use and then hands out the same constant vector, so they can run in any order.
 * They compare the parsed result with literal tables written here, which means a deliberate change
 * to a definition has to be repeated in the matching table. The remaining tests cover champStatut
 * and indexSecondaires, partly on modules built by hand to reach cases the real definitions do not
 * contain.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/modules/definitions_integrees.h"
#include "core/modules/module.h"

namespace korvan {
namespace {

// Flattens the fields of a module into text so that one string comparison covers keys, types,
// flags, generators, calculations and their order. Labels and options are left out and checked in
// another test.
std::string resumeChamps(const ConfigModule& m) {
  // cle:type[:O si obligatoire][:C si court][:auto][:calcul] ; une ligne compacte par champ.
  std::string s;
  for (const auto& c : m.champs) {
    s += c.cle + ":" + c.type;
    if (c.obligatoire) s += ":O";
    if (c.court) s += ":C";
    // The prefix is added only when there is one: a numbered field gives ":code_numerotation=COM",
    // a date field just ":date_du_jour".
    if (c.generateur) s += ":" + c.generateur->nom + (c.generateur->prefixe.empty() ? "" : "=" + c.generateur->prefixe);
    if (!c.calcul.empty()) s += ":" + c.calcul;
    // The last field also ends with a newline, so each expected text must do the same.
    s += "\n";
  }
  return s;
}

// Checks identity, table and lookups of every module. The expected rows follow the order of
// modulesAtelier(), because the comparison goes by position and not by id.
TEST(Modules, LesCinqDansLOrdreAvecLeursTables) {
  const struct {
    const char *id, *nom, *nomCourt, *icone, *table, *objet;
  } attendus[] = {
      {"module1", "Commandes meubles, portes, fenêtres et devis clients", "Commandes & Devis", "document",
       "commandes_menuiserie", "Commande menuiserie"},
      {"module2", "Catalogue modèles bois, tarifs et marges fabrication", "Modèles & Tarifs", "inventaire",
       "catalogue_ouvrages", "Ouvrage bois"},
      {"module3", "Stocks planches, bois massif, vernis et quincaillerie", "Stocks Bois", "inventaire",
       "stock_bois_quincaillerie", "Stock bois / matière"},
      {"module4", "Personnel atelier, apprentis et clients particuliers", "Apprentis & Clients", "document",
       "personnel_atelier", "Apprenti / Contact"},
      {"module5", "Caisse atelier, achats scierie, primes et bénéfice", "Caisse & Résultat", "banque",
       "caisse_menuiserie", "Opération caisse"},
  };
  const auto& modules = modulesAtelier();
  // Fatal because the loop runs over modules and reads attendus at the same index; a longer list
  // would run past the end of the table.
  ASSERT_EQ(modules.size(), std::size(attendus));
  // The number of embedded texts is compared too, so a definition added there without a row here
  // is noticed.
  ASSERT_EQ(definitionsIntegrees().size(), std::size(attendus));
  for (std::size_t i = 0; i < modules.size(); ++i) {
    const auto& m = modules[i];
    const auto& a = attendus[i];
    EXPECT_EQ(m.id, a.id);
    EXPECT_EQ(m.nom, a.nom);
    EXPECT_EQ(m.nomCourt, a.nomCourt);
    EXPECT_EQ(m.icone, a.icone);
    EXPECT_EQ(m.table, a.table);
    EXPECT_EQ(m.objetCentral, a.objet);
    EXPECT_EQ(m.definition["id"], a.id);
    EXPECT_EQ(m.colonnes.size(), 6u) << m.id;
    // Addresses are compared, not contents: both lookups must return the element held in the
    // static vector, not a copy. Callers can therefore keep the pointer for as long as that vector
    // lives.
    EXPECT_EQ(trouverModule(a.id), &m);
    EXPECT_EQ(trouverModuleParTable(a.table), &m);
    // Un document A4 signable, trois exemples.
    ASSERT_EQ(m.documents.size(), 1u) << m.id;
    EXPECT_EQ(m.documents[0]["format"], "A4");
    EXPECT_EQ(m.documents[0]["signable"], true);
    EXPECT_EQ(m.exemples.size(), 3u) << m.id;
    // Un seul champ statut, sous la clé « statut », premier champ de ce type.
    const ChampModule* statut = champStatut(m);
    // Must be fatal, as the pointer is dereferenced on the next line.
    ASSERT_NE(statut, nullptr) << m.id;
    EXPECT_EQ(statut->cle, "statut");
  }
  // Lookups that find nothing give nullptr, for an unknown id as for an empty one. The last check
  // passes a valid id to the search by table, which shows that the two searches do not mix their
  // keys.
  EXPECT_EQ(trouverModule("module6"), nullptr);
  EXPECT_EQ(trouverModule(""), nullptr);
  EXPECT_EQ(trouverModuleParTable("comptes"), nullptr);
  EXPECT_EQ(trouverModuleParTable("module1"), nullptr);
}

TEST(Modules, ChampsDefinis) {
  // One string per module: the adjacent literals are joined by the compiler and only the comma
  // after the last line of a group separates two modules. A comma dropped there would merge two
  // modules and shift the ones that follow.
  const char* attendus[] = {
      "numero_commande:texte:O:C:code_numerotation=COM\n"
      "date_commande:date:O:C:date_du_jour\n"
      "date_livraison:date:O:C:date_du_jour\n"
      "nom_client:texte:O\n"
      "ouvrage_bois:select:O:C\n"
      "essence_bois:select:O:C\n"
      "quantite:entier:O:C\n"
      "prix_unitaire:montant:O:C\n"
      "montant_total:calcule:C:total_commande\n"
      "montant_verse:montant:O:C\n"
      "reste_a_payer:calcule:C:reste_a_payer\n"
      "mode_paiement:select:O:C\n"
      "statut:statut:O:C\n"
      "observations:textarea\n",

      "code_ouvrage:texte:O:C:code_numerotation=CAT\n"
      "designation:texte:O\n"
      "categorie:select:O:C\n"
      "cout_revient:montant:O:C\n"
      "prix_unitaire:montant:O:C\n"
      "marge_unitaire:calcule:C:marge_unitaire\n"
      "delai_jours:entier:O:C\n"
      "statut:statut:O:C\n"
      "observations:textarea\n",

      "code_matiere:texte:O:C:code_numerotation=STO\n"
      "designation:texte:O\n"
      "categorie:select:O:C\n"
      "stock_actuel:entier:O:C\n"
      "seuil_alerte:entier:O:C\n"
      "prix_unitaire:montant:O:C\n"
      "valeur_stock:calcule:C:valeur_stock\n"
      "statut:statut:O:C\n"
      "observations:textarea\n",

      "code_fiche:texte:O:C:code_numerotation=PER\n"
      "nom_complet:texte:O\n"
      "role_categorie:select:O:C\n"
      "telephone:texte:O:C\n"
      "specialite_quartier:texte:O:C\n"
      "remuneration_info:texte:C\n"
      "statut:statut:O:C\n"
      "observations:textarea\n",

      "numero_piece:texte:O:C:code_numerotation=CAI\n"
      "date_operation:date:O:C:date_du_jour\n"
      "type_operation:select:O:C\n"
      "libelle_operation:texte:O\n"
      "mode_paiement:select:O:C\n"
      "montant_entree:montant:O:C\n"
      "montant_sortie:montant:O:C\n"
      "statut:statut:O:C\n"
      "observations:textarea\n",
  };
  const auto& modules = modulesAtelier();
  // Entry i is matched with module i, so the groups above have to stay in the order of
  // modulesAtelier(). The id is printed because the strings differ only deep inside.
  for (std::size_t i = 0; i < modules.size(); ++i) EXPECT_EQ(resumeChamps(modules[i]), attendus[i]) << modules[i].id;
}

// Finds a field by module id and key. The id must be that of an existing module, since the result
// of the lookup is dereferenced directly. The returned reference points into the static vector and
// stays valid after the call.
const ChampModule& champ(const char* module, const char* cle) {
  for (const auto& c : trouverModule(module)->champs)
    if (c.cle == cle) return c;
  // A reference cannot express "not found", so an unknown key throws; GoogleTest reports the
  // exception as a failure of the running test, with the key as its message.
  throw std::runtime_error(cle);
}

// Compares accented and punctuated texts byte for byte. Statuses matter beyond display: indicators
// and examples refer to them by their exact text.
TEST(Modules, LibellesEtOptionsExacts) {
  EXPECT_EQ(champ("module1", "numero_commande").libelle, "N° commande / devis");
  EXPECT_EQ(champ("module1", "ouvrage_bois").libelle, "Type d'ouvrage bois");
  EXPECT_EQ(champ("module1", "observations").libelle, "Dimensions (cm), vernis & pose");
  EXPECT_EQ(champ("module2", "cout_revient").libelle, "Coût bois, vernis & quincaillerie");
  EXPECT_EQ(champ("module3", "statut").libelle, "Disponibilité");
  EXPECT_EQ(champ("module4", "telephone").libelle, "Téléphone / WhatsApp");
  EXPECT_EQ(champ("module5", "observations").libelle, "Référence reçu / commande");

  // One list for both modules that take payments, so their choices must stay identical, order
  // included.
  const std::vector<std::string> paiements = {"Espèces",      "MTN Mobile Money", "Airtel Money",
                                              "Orange Money", "Wave",             "Virement bancaire"};
  EXPECT_EQ(champ("module1", "mode_paiement").options, paiements);
  EXPECT_EQ(champ("module5", "mode_paiement").options, paiements);
  EXPECT_EQ(champ("module1", "statut").options,
            (std::vector<std::string>{"Devis validé / Débit bois", "En assemblage / Rabotage",
                                      "Vernissage & Finition", "Livré & Soldé"}));
  // Indexes count from zero, so these are the fourth and third choices; reordering the options
  // breaks the check even if the texts are unchanged.
  EXPECT_EQ(champ("module2", "categorie").options[3], "Fenêtres & Persiennes bois");
  EXPECT_EQ(champ("module2", "categorie").options[2], "Portes d'entrée & Intérieures");
  EXPECT_EQ(champ("module3", "statut").options,
            (std::vector<std::string>{"Disponible", "Stock bas à racheter", "Rupture", "Réservé commande"}));
  EXPECT_EQ(champ("module4", "statut").options,
            (std::vector<std::string>{"Actif à l'atelier", "Apprenti en formation", "Client régulier",
                                      "Fournisseur vérifié"}));
  EXPECT_EQ(champ("module5", "type_operation").options.back(), "Électricité machines, loyer & transport");
  EXPECT_EQ(champ("module5", "statut").options,
            (std::vector<std::string>{"Validé", "À pointer", "Justificatif en attente"}));
}

// Covers what the list view and the printed document draw from a definition. In each row the sort
// column is also one of the displayed columns, and only module5 sorts in descending order.
TEST(Modules, ColonnesTriIndicateursDocuments) {
  const struct {
    const char* id;
    std::vector<std::string> colonnes;
    const char *tri, *sens;
    // An unused part leaves its slot empty but keeps the separator: a plain count reads "Total
    // stocks bois|compte||", while a sum of amounts reads "Valeur totale du
    // stock|somme|valeur_stock|M".
    std::vector<std::string> indicateurs;  // libelle|formule|paramètre|M si montant
    const char *document_id, *document_nom;
  } attendus[] = {
      {"module1",
       {"numero_commande", "date_commande", "date_livraison", "nom_client", "ouvrage_bois", "montant_total"},
       "date_livraison",
       "asc",
       {"Total total commande|somme|montant_total|M", "Reste à recouvrer|somme|reste_a_payer|M",
        "Commandes & Devis (Devis validé / Débit bois)|compte_statut|Devis validé / Débit bois|",
        "Total commandes & devis|compte||"},
       "devis-commande-menuiserie-a4",
       "Devis officiel et bon de commande menuiserie sur mesure A4"},
      {"module2",
       {"code_ouvrage", "designation", "categorie", "cout_revient", "prix_unitaire", "marge_unitaire"},
       "code_ouvrage",
       "asc",
       {"Total coût bois, vernis & quincaillerie|somme|cout_revient|M",
        "Modèles & Tarifs (Modèle populaire)|compte_statut|Modèle populaire|", "Total modèles & tarifs|compte||"},
       "catalogue-tarifs-menuiserie-a4",
       "Catalogue officiel des ouvrages bois et tarifs menuiserie A4"},
      {"module3",
       {"code_matiere", "designation", "categorie", "stock_actuel", "prix_unitaire", "valeur_stock"},
       "designation",
       "asc",
       {"Valeur totale du stock|somme|valeur_stock|M", "Stocks Bois (Disponible)|compte_statut|Disponible|",
        "Total stocks bois|compte||"},
       "inventaire-bois-menuiserie-a4",
       "Inventaire officiel des stocks bois, vernis et quincaillerie A4"},
      {"module4",
       {"code_fiche", "nom_complet", "role_categorie", "telephone", "specialite_quartier", "statut"},
       "nom_complet",
       "asc",
       {"Apprentis & Clients (Actif à l'atelier)|compte_statut|Actif à l'atelier|",
        "Total apprentis & clients|compte||"},
       "repertoire-atelier-menuiserie-a4",
       "Répertoire officiel du personnel, apprentis et clients atelier A4"},
      {"module5",
       {"numero_piece", "date_operation", "type_operation", "libelle_operation", "mode_paiement", "montant_entree"},
       "date_operation",
       "desc",
       {"Total entrée caisse|somme|montant_entree|M", "Caisse & Résultat (Validé)|compte_statut|Validé|",
        "Total caisse & résultat|compte||"},
       "journal-caisse-menuiserie-a4",
       "Journal de caisse menuiserie, achats bois et bénéfice net A4"},
  };
  for (const auto& a : attendus) {
    const ConfigModule* m = trouverModule(a.id);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->colonnes, a.colonnes) << a.id;
    ASSERT_TRUE(m->triDefaut.has_value()) << a.id;
    EXPECT_EQ(m->triDefaut->colonne, a.tri);
    EXPECT_EQ(m->triDefaut->sens, a.sens);
    std::vector<std::string> indicateurs;
    // Field and status share one slot because a formula uses at most one of them. If both were
    // filled they would run together and the comparison would fail.
    for (const auto& ind : m->indicateurs)
      indicateurs.push_back(ind.libelle + "|" + ind.formule + "|" + ind.champ + ind.statut + "|" +
                            (ind.estMontant ? "M" : ""));
    EXPECT_EQ(indicateurs, a.indicateurs) << a.id;
    EXPECT_EQ(m->documents[0]["id"], a.document_id);
    EXPECT_EQ(m->documents[0]["nom"], a.document_nom);
  }
}

// Checks the sample records against the fields of their own module, then a few exact values. The
// general loop protects the structure; the checks after it protect particular texts and numbers.
TEST(Modules, ExemplesAuxValeursPrevues) {
  // Référence, statut et montants de chaque exemple, dans l'ordre de la liste.
  const struct {
    const char* id;
    // The reference field has a different key in each module, so it is named per row.
    const char* cle_reference;
    std::vector<std::string> references;
    std::vector<std::string> statuts;
  } attendus[] = {
      {"module1", "numero_commande", {"CMD-ZTR-001", "CMD-ZTR-002", "CMD-ZTR-003"},
       {"En assemblage / Rabotage", "Vernissage & Finition", "Livré & Soldé"}},
      {"module2", "code_ouvrage", {"OUV-ZTR-001", "OUV-ZTR-002", "OUV-ZTR-003"},
       {"Modèle populaire", "Modèle populaire", "Actif"}},
      {"module3", "code_matiere", {"BOI-ZTR-001", "BOI-ZTR-002", "BOI-ZTR-003"},
       {"Disponible", "Stock bas à racheter", "Disponible"}},
      {"module4", "code_fiche", {"PER-ZTR-001", "PER-ZTR-002", "PER-ZTR-003"},
       {"Apprenti en formation", "Actif à l'atelier", "Fournisseur vérifié"}},
      {"module5", "numero_piece", {"CAI-ZTR-301", "CAI-ZTR-302", "CAI-ZTR-303"}, {"Validé", "Validé", "Validé"}},
  };
  for (const auto& a : attendus) {
    const ConfigModule* m = trouverModule(a.id);
    // Fatal because the loop below reads exactly three examples, references and statuses.
    ASSERT_EQ(m->exemples.size(), 3u);
    for (std::size_t n = 0; n < 3; ++n) {
      const Json& ex = m->exemples[n];
      EXPECT_EQ(ex[a.cle_reference], a.references[n]);
      EXPECT_EQ(ex["statut"], a.statuts[n]);
      // Chaque exemple renseigne tous les champs non calculés, et aucun champ calculé.
      for (const auto& c : m->champs) EXPECT_EQ(ex.contains(c.cle), c.type != "calcule") << a.id << " " << c.cle;
      // Les valeurs des listes de choix font partie des options.
      for (const auto& c : m->champs) {
        // Fields without a list of choices accept free values, so there is nothing to compare. For
        // the others the value has to be text, and is searched for as an exact match.
        if (c.options.empty()) continue;
        EXPECT_NE(std::find(c.options.begin(), c.options.end(), ex[c.cle].get<std::string>()), c.options.end())
            << a.id << " " << c.cle;
      }
    }
  }
  const Json& m1 = trouverModule("module1")->exemples;
  // Amounts are compared as plain numbers, without separators or currency; the text of
  // remuneration_info further down is free text and keeps both.
  EXPECT_EQ(m1[1]["quantite"], 4);
  EXPECT_EQ(m1[1]["prix_unitaire"], 85000);
  EXPECT_EQ(m1[1]["montant_verse"], 200000);
  EXPECT_EQ(m1[0]["date_livraison"], "05/12/2026");
  // With a start position of 0, rfind can only match at the very beginning, so a result of 0 means
  // "starts with" and npos means it does not.
  EXPECT_EQ(m1[2]["nom_client"].get<std::string>().rfind("Famille ", 0), 0u);
  const Json& m4 = trouverModule("module4")->exemples;
  EXPECT_EQ(m4[0]["remuneration_info"], "Transport + prime 15 000 FCFA / sem.");
  for (const Json& ex : m4) {
    const std::string tel = ex["telephone"];
    // The length is in bytes and is checked first, so the fixed positions used below exist. A
    // non-breaking space, longer than one byte in UTF-8, would be caught here.
    ASSERT_EQ(tel.size(), 17u) << tel;  // +242 06 512 34 87
    EXPECT_EQ(tel.substr(0, 5), "+242 ");
    // With the space at index 4 already covered by the prefix, these are the remaining three gaps
    // between digit groups.
    for (std::size_t i : {7u, 11u, 14u}) EXPECT_EQ(tel[i], ' ') << tel;
  }
  EXPECT_NE(m4[0]["nom_complet"].get<std::string>().find("(Apprenti 2e année)"), std::string::npos);
  EXPECT_NE(m4[1]["nom_complet"].get<std::string>().find("(Compagnon ébéniste)"), std::string::npos);
  EXPECT_NE(m4[2]["nom_complet"].get<std::string>().find("(Fournisseur)"), std::string::npos);
  const Json& m5 = trouverModule("module5")->exemples;
  EXPECT_EQ(m5[0]["montant_entree"], 510000);
  EXPECT_EQ(m5[2]["montant_sortie"], 65000);
  EXPECT_EQ(m5[2]["mode_paiement"], "MTN Mobile Money");
}

// Each row lists only the first four columns of the module. The real definitions have six, so this
// also shows that the last two get no index: for module1, ouvrage_bois and montant_total.
TEST(IndexSecondaires, CinqModules) {
  const struct {
    const char* table;
    std::vector<std::string> colonnes;
  } attendus[] = {
      {"commandes_menuiserie", {"numero_commande", "date_commande", "date_livraison", "nom_client"}},
      {"catalogue_ouvrages", {"code_ouvrage", "designation", "categorie", "cout_revient"}},
      {"stock_bois_quincaillerie", {"code_matiere", "designation", "categorie", "stock_actuel"}},
      {"personnel_atelier", {"code_fiche", "nom_complet", "role_categorie", "telephone"}},
      {"caisse_menuiserie", {"numero_piece", "date_operation", "type_operation", "libelle_operation"}},
  };
  for (const auto& a : attendus) {
    // The three common columns come first, in this order, because the vectors are compared element
    // by element.
    std::vector<std::string> index = {"cree_le", "est_exemple", "est_formation"};
    index.insert(index.end(), a.colonnes.begin(), a.colonnes.end());
    const ConfigModule* m = trouverModuleParTable(a.table);
    ASSERT_NE(m, nullptr) << a.table;
    EXPECT_EQ(indexSecondaires(*m), index) << a.table;
  }
}

// The limit of four applies to the raw columns, before empties and duplicates are dropped. With a,
// "", a, b, c the first four are a, "", a, b; the empty name and the second a go, leaving a and b,
// and c is not pulled up to fill the gap. With id, cree_le, x, est_formation, y only x remains,
// since id is excluded, the two others are already present and y is fifth.
TEST(IndexSecondaires, VidesEtDoublonsEcartes) {
  const struct {
    std::vector<std::string> colonnes;
    std::vector<std::string> attendu;
  } cas[] = {
      {{}, {"cree_le", "est_exemple", "est_formation"}},
      {{"a"}, {"cree_le", "est_exemple", "est_formation", "a"}},
      {{"a", "", "a", "b", "c"}, {"cree_le", "est_exemple", "est_formation", "a", "b"}},
      {{"id", "cree_le", "x", "est_formation", "y"}, {"cree_le", "est_exemple", "est_formation", "x"}},
      {{"a", "b", "c", "d", "e", "f"}, {"cree_le", "est_exemple", "est_formation", "a", "b", "c", "d"}},
  };
  for (const auto& c : cas) {
    // Only the columns are filled in, because indexSecondaires reads nothing else from the module.
    ConfigModule m;
    m.colonnes = c.colonnes;
    EXPECT_EQ(indexSecondaires(m), c.attendu);
  }
}

// Builds a field with just a key, label and type; the flags stay false and there are no options,
// generator or calculation.
ChampModule champSimple(const char* cle, const char* type) {
  ChampModule c;
  c.cle = cle;
  c.libelle = cle;
  c.type = type;
  return c;
}

// The search goes by type, not by key, and the first match wins.
TEST(Modules, SansChampStatut) {
  ConfigModule m;
  m.champs = {champSimple("a", "texte"), champSimple("b", "select")};
  EXPECT_EQ(champStatut(m), nullptr);
  m.champs.push_back(champSimple("etat", "statut"));
  // Added after "etat" on purpose: its key is the usual one, yet it must not be preferred over an
  // earlier field of the same type.
  m.champs.push_back(champSimple("statut", "statut"));
  // The search is run again after the additions, as push_back may move the fields and leave an
  // earlier pointer dangling.
  ASSERT_NE(champStatut(m), nullptr);
  EXPECT_EQ(champStatut(m)->cle, "etat");
}

}  // namespace
}  // namespace korvan
