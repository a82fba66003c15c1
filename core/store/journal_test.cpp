/*
 * Exercises the audit journal from two sides: the hash function on fixed texts, then the chain as
 * the database writes, checks and reads it. The fixture appends entries under a controlled clock,
 * and a second raw SQL connection to the same file alters, deletes or inserts rows without going
 * through the store. Each such change is followed by a verification that must report either an
 * intact chain or the position of the first broken entry. Positions follow the order (horodatage,
 * id), so several expected values depend on how far the clock was moved between appends.
 */
#include "core/store/journal.h"

#include <map>
#include <set>

#include "core/store/base_donnees.h"
#include "core/store/essai_base.h"

namespace korvan {
namespace {

using essai::BaseEssai;
using essai::SqlBrut;

TEST(EmpreinteJournal, SHA256DesSixTextesJointsParBarre) {
  // Valeurs de référence calculées hors du programme (hashlib).
  EXPECT_EQ(empreinteJournal(kEmpreinteInitiale, "2026-11-29T10:00:00.000Z", "proprietaire", "CREATION",
                             "commandes_menuiserie:abc", "version=1"),
            "3426037562ff70fe3c324c8e44841f23f97edb3980ff44163b73a3885fd17b79");
  // The second case puts the separator, accents, quotes and a line break inside the texts, which
  // pins down the exact UTF-8 bytes that get hashed.
  EXPECT_EQ(empreinteJournal(std::string(64, 'a'), "2026-11-29T10:00:00.001Z", "Ngoma É.", "MAJ_PARAMETRES", "x|y",
                             "«Atelier» \"n°1\"\n"),
            "ffeda285ae3323148cc92de7f880a49b50bfee3c43fbeac0bcf568cc1fca6d7c");
}

// The texts are stored in entries and enter their hashes, so renaming one is not a free change.
// Comparing sets also catches two constants that share a text: the set would shrink to 19 elements
// instead of 20.
TEST(EmpreinteJournal, TousLesCodesDActionSontDisponibles) {
  const std::set<std::string_view> codes = {
      action::kCreation,          action::kModification,          action::kSuppressionGroupee,
      action::kSyncTombstones,    action::kGenerationExemples,    action::kEffacementExemples,
      action::kRestaurationSauvegarde, action::kConflitResoluLocal, action::kConflitResoluDistant,
      action::kInitialisation,    action::kMajParametres,         action::kDemarrageWifiLocal,
      action::kArretWifiLocal,    action::kAjoutCollaborateur,    action::kRevocationCollab,
      action::kReactivationCollab, action::kRevocationAppareilWifi, action::kInvitationValidee, action::kRelanceClient,
      action::kMajNomComplet};
  EXPECT_EQ(codes, (std::set<std::string_view>{
                       "CREATION", "MODIFICATION", "SUPPRESSION_GROUPEE", "SYNC_TOMBSTONES", "GENERATION_EXEMPLES",
                       "EFFACEMENT_EXEMPLES", "RESTAURATION_SAUVEGARDE", "CONFLIT_RESOLU_LOCAL",
                       "CONFLIT_RESOLU_DISTANT", "INITIALISATION", "MAJ_PARAMETRES", "DEMARRAGE_WIFI_LOCAL",
                       "ARRET_WIFI_LOCAL", "AJOUT_COLLABORATEUR", "REVOCATION_COLLAB", "REACTIVATION_COLLAB",
                       "REVOCATION_APPAREIL_WIFI", "INVITATION_VALIDEE", "RELANCE_CLIENT", "MAJ_NOM_COMPLET"}));
}

class JournalEssai : public BaseEssai {
 protected:
  // n entrées aux textes variés (séparateur, guillemets, accents, saut de ligne).
  void remplir(int n) {
    // Entry i is stamped i seconds after the start, because the clock moves 1000 ms after each
    // append. The number i also ends up in utilisateur and details, so a test can tell which entry
    // it is reading.
    for (int i = 0; i < n; ++i) {
      auto r = base->ajouterEntreeJournal("chef|" + std::to_string(i), "MAJ_PARAMETRES", "structure",
                                          "Atelier « Mbemba » \"n°" + std::to_string(i) + "\"\nfin");
      ASSERT_TRUE(r.ok()) << r.message();
      horloge.avancer(1000);
    }
  }
  // EXPECT rather than ASSERT, since an ASSERT cannot be used in a function that returns a value.
  // On failure the default result comes back with intact = true, so it is the EXPECT that marks
  // the test as failed.
  VerificationJournal verifier() {
    auto r = base->verifierJournal();
    EXPECT_TRUE(r.ok()) << r.message();
    return r.ok() ? r.valeur() : VerificationJournal{};
  }
};

TEST_F(JournalEssai, JournalVideIntact) {
  const auto v = verifier();
  EXPECT_TRUE(v.intact);
  EXPECT_EQ(v.total, 0u);
  // With no anomaly the anomalieIndex member is absent from the JSON, not null.
  EXPECT_EQ(v.versJson(), (Json{{"intact", true}, {"total", 0}}));
}

TEST_F(JournalEssai, ChaineDesEntrees) {
  remplir(3);
  const auto j = journal();
  ASSERT_EQ(j.size(), 3u);
  EXPECT_EQ(j[0].hash_precedent, kEmpreinteInitiale);
  for (std::size_t i = 0; i < j.size(); ++i) {
    if (i > 0) {
      EXPECT_EQ(j[i].hash_precedent, j[i - 1].hash_courant);
    }
    // Recomputed from the entry's own fields, so link and content are checked separately: the line
    // above proves the order, this one the texts.
    EXPECT_EQ(j[i].hash_courant,
              empreinteJournal(j[i].hash_precedent, j[i].horodatage, j[i].utilisateur, j[i].action, j[i].cible,
                               j[i].details));
    EXPECT_EQ(j[i].hash_courant.size(), 64u);
  }
  // One clock step of 1000 ms separates the first entry from the second.
  EXPECT_EQ(j[1].horodatage, "2026-11-29T10:00:01.000Z");
  EXPECT_EQ(j[2].details, "Atelier « Mbemba » \"n°2\"\nfin");
  // Les membres stockés suivent l'ordre du modèle.
  SqlBrut sql(fichier());
  const Json stocke = Json::parse(sql.valeur("SELECT donnees FROM journal WHERE id = '" + j[0].id + "'"));
  EXPECT_EQ(stocke, j[0].versJson());
  // Walking the members in stored order works only if Json keeps insertion order; with sorted
  // keys, action would come before id.
  std::vector<std::string> membres;
  for (const auto& [cle, _] : stocke.items()) membres.push_back(cle);
  EXPECT_EQ(membres, (std::vector<std::string>{"id", "horodatage", "utilisateur", "action", "cible", "details",
                                               "hash_precedent", "hash_courant"}));
  const auto v = verifier();
  EXPECT_TRUE(v.intact);
  EXPECT_EQ(v.total, 3u);
}

TEST_F(JournalEssai, HorodatagesStrictementCroissantsMemeSiLHorlogeStagneOuRecule) {
  // Three appends at the same clock reading must give .000, .001 and .002. After the clock goes
  // back 60 s the next one gets .003, the last stamp plus 1 ms. Without this rule the late entry
  // would sort before its predecessors and break the chain.
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(base->ajouterEntreeJournal("p", "MAJ_PARAMETRES", "structure", "x").ok());
  horloge.avancer(-60000);
  ASSERT_TRUE(base->ajouterEntreeJournal("p", "MAJ_PARAMETRES", "structure", "recul").ok());
  const auto j = journal();
  ASSERT_EQ(j.size(), 4u);
  EXPECT_EQ(j[0].horodatage, "2026-11-29T10:00:00.000Z");
  EXPECT_EQ(j[1].horodatage, "2026-11-29T10:00:00.001Z");
  EXPECT_EQ(j[2].horodatage, "2026-11-29T10:00:00.002Z");
  EXPECT_EQ(j[3].horodatage, "2026-11-29T10:00:00.003Z");
  EXPECT_EQ(j[3].details, "recul");  // reste la dernière de la chaîne
  EXPECT_TRUE(verifier().intact);
}

// Altérer l'un des six champs hachés d'une entrée : la vérification désigne cette entrée.
TEST_F(JournalEssai, AlterationDUnChampHacheDesigneLEntree) {
  remplir(6);
  const auto j = journal();
  SqlBrut sql(fichier());
  // The values are SQL literals, hence the inner quotes; 42 has none and so becomes a JSON number.
  // Entry 3 is stamped 10:00:03.000 and its neighbours 02.000 and 04.000, so 03.500 leaves it at
  // position 3.
  const std::vector<std::pair<const char*, const char*>> alterations = {
      {"horodatage", "'2026-11-29T10:00:03.500Z'"},  // reste entre ses voisines : même ordre
      {"utilisateur", "'intrus'"},
      {"action", "'SUPPRESSION_GROUPEE'"},
      {"cible", "'autre'"},
      {"details", "'nb=999'"},
      {"hash_precedent", "'" "1111111111111111111111111111111111111111111111111111111111111111" "'"},
      {"hash_courant", "'" "2222222222222222222222222222222222222222222222222222222222222222" "'"},
      {"details", "42"},  // plus un texte du tout
  };
  for (const auto& [champ, valeur] : alterations) {
    SCOPED_TRACE(champ);
    const std::string id = j[3].id;
    // Kept whole so that each case starts again from an intact chain; otherwise the damage of one
    // case would hide the effect of the next.
    const std::string avant = sql.valeur("SELECT donnees FROM journal WHERE id = '" + id + "'");
    sql.executer(std::string("UPDATE journal SET donnees = json_set(donnees, '$.") + champ + "', " + valeur +
                 ") WHERE id = '" + id + "'");
    const auto v = verifier();
    EXPECT_FALSE(v.intact);
    ASSERT_TRUE(v.anomalieIndex.has_value());
    EXPECT_EQ(*v.anomalieIndex, 3u);
    // The count goes on past the anomaly: all 6 entries are counted although the break is at
    // position 3.
    EXPECT_EQ(v.total, 6u);
    EXPECT_EQ(v.versJson(), (Json{{"intact", false}, {"total", 6}, {"anomalieIndex", 3}}));
    // The saved JSON is pasted into a single-quoted SQL literal, which works because the texts
    // from remplir hold no apostrophe.
    sql.executer("UPDATE journal SET donnees = '" + avant + "' WHERE id = '" + id + "'");
  }
  EXPECT_TRUE(verifier().intact);
}

TEST_F(JournalEssai, SuppressionEtReordonnancement) {
  remplir(5);
  const auto j = journal();
  SqlBrut sql(fichier());
  // Retirer la dernière entrée n'est pas détectable : la chaîne plus courte est intacte.
  sql.executer("DELETE FROM journal WHERE id = '" + j[4].id + "'");
  auto v = verifier();
  EXPECT_TRUE(v.intact);
  EXPECT_EQ(v.total, 4u);
  // Retirer une entrée du milieu : la suivante prend sa position et échoue.
  sql.executer("DELETE FROM journal WHERE id = '" + j[1].id + "'");
  v = verifier();
  EXPECT_FALSE(v.intact);
  // Entries 0, 2 and 3 remain. Entry 2 now stands at position 1 and still carries the hash of the
  // deleted entry 1, where that of entry 0 is expected.
  EXPECT_EQ(v.anomalieIndex, 1u);
  EXPECT_EQ(v.total, 3u);
}

TEST_F(JournalEssai, EchangerDeuxHorodatagesEstDetecte) {
  remplir(4);
  const auto j = journal();
  SqlBrut sql(fichier());
  sql.executer("UPDATE journal SET donnees = json_set(donnees, '$.horodatage', '" + j[2].horodatage +
               "') WHERE id = '" + j[1].id + "'");
  // j was read before the first update, so it still gives the original stamp of entry 1. The
  // reading order becomes 0, 2, 1, 3, and the break shows at position 1.
  sql.executer("UPDATE journal SET donnees = json_set(donnees, '$.horodatage', '" + j[1].horodatage +
               "') WHERE id = '" + j[2].id + "'");
  const auto v = verifier();
  EXPECT_FALSE(v.intact);
  EXPECT_EQ(v.anomalieIndex, 1u);
}

// Reopening between the appends shows that the last hash is found again from the stored journal.
// Saving a record adds the third entry by itself, with no direct call to the journal.
TEST_F(JournalEssai, LesAjoutsSuivantsSeChainentALaDerniereEntree) {
  remplir(2);
  rouvrir();
  ASSERT_TRUE(base->enregistrerFiche("caisse_menuiserie", Json{{"libelle_operation", "x"}}, "p").ok());
  const auto j = journal();
  ASSERT_EQ(j.size(), 3u);
  EXPECT_EQ(j[2].hash_precedent, j[1].hash_courant);
  EXPECT_TRUE(verifier().intact);
}

TEST_F(JournalEssai, LesQuatreVingtDernieresDeLaPlusRecenteALaPlusAncienne) {
  remplir(85);
  auto r = base->lireJournalRecent();
  ASSERT_TRUE(r.ok()) << r.message();
  const auto& e = r.valeur();
  ASSERT_EQ(e.size(), 80u);
  // Entries are numbered 0 to 84; the 80 latest run from 84 down to 5, leaving out 0 to 4.
  EXPECT_EQ(e.front().utilisateur, "chef|84");
  EXPECT_EQ(e.back().utilisateur, "chef|5");
  for (std::size_t i = 1; i < e.size(); ++i) EXPECT_GT(e[i - 1].horodatage, e[i].horodatage);
}

TEST_F(JournalEssai, MemeHorodatageDepartageParId) {
  // Entrées écrites hors du programme avec le même horodatage : l'ordre suit l'id.
  SqlBrut sql(fichier());
  const std::string h = "2026-11-29T10:00:00.000Z";
  std::string precedent(kEmpreinteInitiale);
  std::map<std::string, std::string> lignes;
  for (const char* id : {"a", "b", "c"}) {
    // The current hash starts empty and is filled in on the next line, since it is computed from
    // the other fields, including the previous entry's hash. The chain therefore runs a, b, c.
    EntreeJournal e{id, h, "p", "MAJ_PARAMETRES", "structure", id, precedent, ""};
    e.hash_courant = empreinteJournal(e.hash_precedent, e.horodatage, e.utilisateur, e.action, e.cible, e.details);
    precedent = e.hash_courant;
    lignes[id] = e.versJson().dump();
  }
  // Insérées dans le désordre : seul l'ordre (horodatage, id) compte.
  for (const char* id : {"c", "a", "b"})
    sql.executer("INSERT INTO journal (id, donnees) VALUES ('" + std::string(id) + "', '" + lignes[id] + "')");
  EXPECT_TRUE(verifier().intact);
  // The clock still reads the stamp shared by the three rows, so the new entry gets 1 ms more. It
  // must link to c, the last by id, and not to b, the last inserted.
  ASSERT_TRUE(base->ajouterEntreeJournal("p", "MAJ_PARAMETRES", "structure", "suite").ok());
  const auto j = journal();
  ASSERT_EQ(j.size(), 4u);
  EXPECT_EQ(j[3].hash_precedent, precedent);
  EXPECT_EQ(j[3].horodatage, "2026-11-29T10:00:00.001Z");
  EXPECT_TRUE(verifier().intact);
}

}  // namespace
}  // namespace korvan
