/*
 * Feeds small JSON texts to decouperDocument and checks which records it keeps, which it only
 * counts, and which documents it refuses as a whole. The result holds slices of the text, not
 * built records, so the checks read each slice back with lireTranche against the very string that
 * was cut. The package form drops bad elements and counts them; the backup form fails the document
 * on an element that is not a record with a text id.
 */
#include "core/sync/detail/tranches_fiches.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvan::detail {
namespace {

constexpr const char* kT = "catalogue_ouvrages";

// reste goes between the end of tables and the end of the root object, so when it is not empty it
// must start with a comma, as the tombstones case does.
std::string paquet(const std::string& fiches, const std::string& reste = "") {
  return R"({"version_format":1,"tables":{"catalogue_ouvrages":[)" + fiches + "]}" + reste + "}";
}

// Les ids retenus, relus depuis leurs tranches.
std::vector<std::string> ids(std::string_view texte, const TableEnTranches& t) {
  std::vector<std::string> r;
  for (const Tranche& tr : t.fiches) {
    auto f = lireTranche(texte, tr);
    // An unreadable slice or a missing id becomes a marker in the list, so the failure shows as a
    // mismatch against the expected ids.
    r.push_back(f ? f->value("id", std::string("?")) : "illisible");
  }
  return r;
}

TEST(TranchesFiches, RetientLesFichesEtCompteLeReste) {
  struct Cas {
    std::string texte;
    std::vector<std::string> retenues;
    std::size_t ignorees, horsVersion;
  };
  // In the second row eight of the nine elements break the id rule, so c alone is kept and
  // ignorees is 8. In the version row, b holds 2^53 and is set aside while i, one less, is kept.
  // With repeated members, b ends on an empty id and is ignored, while c ends on version 2 and is
  // kept.
  const std::vector<Cas> cas = {
      {paquet(R"({"id":"a"},{"id":"b","version_enregistrement":3})"), {"a", "b"}, 0, 0},
      // Tout ce qui n'est pas une fiche à id texte non vide : compté, jamais construit.
      {paquet(R"({},[],1,"x",null,{"id":""},{"id":7},{"id":{"a":1}},{"id":"c"})"), {"c"}, 8, 0},
      // Versions : entiers de 1 à 2^53 − 1 (15.0 compris) ; le reste est écarté.
      {paquet(R"({"id":"a","version_enregistrement":1e300},{"id":"b","version_enregistrement":9007199254740992},)"
              R"({"id":"c","version_enregistrement":18446744073709551615},{"id":"d","version_enregistrement":0},)"
              R"({"id":"e","version_enregistrement":"2"},{"id":"f","version_enregistrement":[2]},)"
              R"({"id":"g","version_enregistrement":1.5},{"id":"h","version_enregistrement":15.0},)"
              R"({"id":"i","version_enregistrement":9007199254740991})"),
       {"h", "i"}, 0, 7},
      // Membre répété : sa dernière valeur compte, dans la fiche comme dans les tables.
      {paquet(R"({"id":"","id":"a"},{"id":"b","id":""},{"id":"c","version_enregistrement":0,"version_enregistrement":2})"),
       {"a", "c"}, 1, 0},
      {R"({"version_format":1,"tables":{"catalogue_ouvrages":[{"id":"vieux"}]},"tables":{"catalogue_ouvrages":[{"id":"neuf"}]}})",
       {"neuf"}, 0, 0},
      // Les fiches imbriquées ne sont pas des fiches ; les tables hors modules sont oubliées.
      {R"({"version_format":1,"tables":{"inconnue":[{"id":"z"}],"catalogue_ouvrages":[{"id":"a","sous":[{"id":"b"}]}]}})",
       {"a"}, 0, 0},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.texte);
    auto doc = decouperDocument(c.texte, FormeDocument::Paquet);
    ASSERT_TRUE(doc.ok()) << doc.message();
    // Also proves that the table named inconnue leaves no entry; it must stop the test here, since
    // the next lines index tables[0].
    ASSERT_EQ(doc->tables.size(), 1u);
    EXPECT_EQ(doc->tables[0].table, kT);
    EXPECT_EQ(ids(c.texte, doc->tables[0]), c.retenues);
    EXPECT_EQ(doc->tables[0].ignorees, c.ignorees);
    EXPECT_EQ(doc->tables[0].horsVersion, c.horsVersion);
  }
}

TEST(TranchesFiches, RefusDuTexteOuDUnPlafond) {
  // The padding alone is as long as the limit, so the id and punctuation push the record over it
  // whatever the constant is.
  std::string grosse = R"({"id":"g","note":")" + std::string(kTrancheFicheMax, 'x') + "\"}";
  std::string nombreuses;
  // The inclusive bound writes one record too many. Ids cycle through 0 to 6, so the cap has to
  // count elements, not distinct ids.
  for (std::size_t i = 0; i <= kFichesDocumentMax; ++i) nombreuses += (i ? ",{\"id\":\"" : "{\"id\":\"") + std::to_string(i % 7) + "\"}";
  std::string suppressions = R"(,"tombstones":[)";
  for (std::size_t i = 0; i <= kSuppressionsDocumentMax; ++i) suppressions += i ? ",{}" : "{}";
  suppressions += "]";
  std::string membres = "{\"id\":\"m\"";
  // With id this writes 10 002 members but just two distinct keys, so the limit must count members
  // as they are read, not the keys of a finished object.
  for (int i = 0; i < 10001; ++i) membres += ",\"k\":0";
  membres += "}";
  struct Cas {
    std::string nom, texte, cause;
  };
  // An empty cause is compared too: a refusal for syntax, shape or depth must carry an empty
  // message, and only the size limits explain themselves.
  const std::vector<Cas> cas = {
      {"pas du JSON", "{", ""},
      {"racine liste", "[]", ""},
      {"tables non objet", R"({"version_format":1,"tables":[]})", ""},
      {"table de module non liste", R"({"version_format":1,"tables":{"catalogue_ouvrages":{}}})", ""},
      {"suppressions non liste", R"({"version_format":1,"tombstones":{}})", ""},
      {"trop imbriqué", paquet("{\"id\":\"a\",\"p\":" + std::string(70, '[') + std::string(70, ']') + "}"), ""},
      {"fiche de plus de 1 Mio", paquet(grosse), "Une fiche dépasse 1 Mio."},
      {"plus de 500 000 fiches", paquet(nombreuses), "Plus de 500 000 fiches."},
      {"plus de 20 000 suppressions", paquet("", suppressions), "Plus de 20 000 suppressions."},
      {"objet de plus de 10 000 membres", paquet(membres), "Un objet a plus de 10 000 membres."},
  };
  for (const auto& c : cas) {
    auto doc = decouperDocument(c.texte, FormeDocument::Paquet);
    ASSERT_FALSE(doc.ok()) << c.nom;
    EXPECT_EQ(doc.err().code, CodeErreur::Invalide) << c.nom;
    EXPECT_EQ(doc.message(), c.cause) << c.nom;
  }
}

TEST(TranchesFiches, SauvegardeRefuseCeQuiNEstPasUneFiche) {
  // The text puts catalogue_ouvrages before commandes_menuiserie, so the order checked below
  // cannot come from the text. The second structure must win over the first.
  const std::string bonne =
      R"({"application":"com.korvan.tavelor","structure":{"nomOrganisme":"Atelier"},"structure":{"nomOrganisme":"Mbemba"},)"
      R"("caisse_menuiserie":{"pas":"liste"},"catalogue_ouvrages":[{"id":"a"},{"id":"b","version_enregistrement":1e300}],)"
      R"("commandes_menuiserie":[{"id":"c"}]})";
  auto doc = decouperDocument(bonne, FormeDocument::Sauvegarde);
  ASSERT_TRUE(doc.ok());
  ASSERT_EQ(doc->tables.size(), 2u);  // dans l'ordre des modules, la table non liste sautée
  EXPECT_EQ(doc->tables[0].table, "commandes_menuiserie");
  EXPECT_EQ(doc->tables[1].table, kT);
  // A version out of range is counted here as in a package; it does not fail the backup.
  EXPECT_EQ(doc->tables[1].horsVersion, 1u);
  ASSERT_TRUE(doc->structure.has_value());
  EXPECT_EQ(lireTranche(bonne, *doc->structure).valeur().value("nomOrganisme", ""), "Mbemba");
  // Each element alone must fail the backup, even after a valid record. In a package the same four
  // would only raise ignorees.
  for (const std::string element : {"1", "[]", "{}", R"({"id":""})"}) {
    const std::string t = R"({"catalogue_ouvrages":[{"id":"a"},)" + element + "]}";
    EXPECT_FALSE(decouperDocument(t, FormeDocument::Sauvegarde).ok()) << t;
  }
}

}  // namespace
}  // namespace korvan::detail
