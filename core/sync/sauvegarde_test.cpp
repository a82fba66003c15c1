/*
 * Checks backup export and restore end to end, on an SQLite base held in files. SetUp leaves one
 * fiche in each of the five module tables, plus an account and a stored structure. Files to
 * restore come either from exporter(), which runs the real export, or from fichierDe(), which
 * encrypts a payload chosen by hand. After restaurerSauvegarde, the base is compared with a state
 * taken earlier by contenuModules, etatComplet or octetsBase, the last being the strictest.
 */
#include "core/sync/sauvegarde.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "core/modules/module.h"
#include "core/store/essai_base.h"

namespace korvan {
namespace {

using essai::BaseEssai;
using essai::kT0;
using essai::SqlBrut;

// Peu d'itérations pour les essais rapides ; un essai garde les 600 000 par défaut.
constexpr unsigned kIterationsEssai = 1000;
// The accented letter matters: RefusSansRienChanger tries the same phrase with one more accent,
// then with a trailing space, and both must fail.
constexpr const char* kPhrase = "phrase secrète du poste";

// Same source and same order as the loop in construireChargeUtile, so the result can serve as the
// expected order of the payload's tables.
std::vector<std::string> tablesModules() {
  std::vector<std::string> t;
  for (const auto& m : modulesAtelier()) t.push_back(m.table);
  return t;
}

class Sauvegarde : public BaseEssai {
 protected:
  // Runs before each test on a fresh fixture, so a test may delete or alter these fiches without
  // affecting the next one.
  void SetUp() override {
    BaseEssai::SetUp();
    ASSERT_TRUE(base->poser("comptes", Json{{"id", "u1"}, {"identifiant", "chef"}}).ok());
    // The stored structure is named differently from the one exporter() passes in, so a test can
    // tell which of the two was exported or restored.
    ASSERT_TRUE(base->poser("parametres", Json{{"cle", "structure"}, {"valeur", Json{{"nomOrganisme", "Stockée"}}}})
                    .ok());
    // The same id is written twice to bring c1 to version 2; a restore that renumbered fiches
    // would bring it back at 1, which AllerRetour would catch.
    ecrire("commandes_menuiserie", Json{{"id", "c1"}, {"nom_client", "Mme Ngoma"}, {"montant", 240000}});
    ecrire("commandes_menuiserie", Json{{"id", "c1"}, {"nom_client", "Mme Ngoma Loemba"}});  // version 2
    ecrire("catalogue_ouvrages", Json{{"id", "o1"}, {"designation", "Porte isoplane « 2 battants »"}});
    ecrire("stock_bois_quincaillerie", Json{{"id", "s1"}, {"designation", "Contreplaqué 18 mm"}});
    ecrire("personnel_atelier", Json{{"id", "p1"}, {"nom_complet", "Apprenti"}}, "proprietaire", true);
    ecrire("caisse_menuiserie", Json{{"id", "k1"}, {"libelle_operation", "Acompte"}, {"est_exemple", true}});
    // This id was never written: deleting it must still succeed.
    ASSERT_TRUE(base->supprimerFiches("caisse_menuiserie", {"disparue"}, "proprietaire").ok());
  }

  std::map<std::string, Json> contenuModules() {
    std::map<std::string, Json> c;
    for (const auto& t : tablesModules()) c[t] = base->lireTout(t).valeur();
    return c;
  }

  // Tout ce que la restauration ne doit pas toucher, ou tout court.
  std::string etatComplet() {
    // The journal enters through its chained hashes, so one entry added, removed or altered is
    // enough to change the text.
    std::string s;
    for (const auto& [t, v] : contenuModules()) s += t + "=" + v.dump() + "\n";
    for (const char* t : {"comptes", "parametres", "meta", "formation"}) s += std::string(t) + "=" + base->lireTout(t).valeur().dump() + "\n";
    for (const auto& e : journal()) s += e.hash_courant + "\n";
    return s;
  }

  // Octets du fichier de la base et de son journal WAL.
  std::string octetsBase() {
    // In WAL mode a commit lands in the -wal file before it reaches the main one, so both are
    // read. A file that is absent counts as empty, and the separator keeps bytes that move from
    // one file to the other from giving the same string.
    std::string s;
    for (const auto& chemin : {fichier(), std::filesystem::path(fichier().string() + "-wal")}) {
      std::ifstream f(chemin, std::ios::binary);
      s += std::string(std::istreambuf_iterator<char>(f), {});
      s += '|';
    }
    return s;
  }

  // The instant is fixed at kT0, so two exports of an unchanged base carry the same payload. A
  // failed export is reported here and yields an empty string.
  std::string exporter(unsigned iterations = kIterationsEssai, const Json& structure = Json{{"nomOrganisme", "En usage"}}) {
    auto e = exporterSauvegarde(*base, structure, kPhrase, kT0, iterations);
    EXPECT_TRUE(e.ok()) << e.message();
    return e.ok() ? e->texte : std::string();
  }

  // Un fichier chiffré d'une charge utile quelconque.
  static std::string fichierDe(std::string_view clair, unsigned iterations = kIterationsEssai,
                               std::string_view phrase = kPhrase) {
    // Skips construireChargeUtile, so the payload can be malformed while the encryption around it
    // stays valid: a refusal then comes from the content, not from the phrase or the tag.
    auto f = chiffrerSauvegarde(clair, phrase, iterations);
    EXPECT_TRUE(f.ok()) << f.message();
    return ecrireFichierSauvegarde(f.valeur());
  }
};

// Opens the file step by step instead of restoring it, to look at the decrypted text itself.
TEST_F(Sauvegarde, ChargeUtileDansLOrdre) {
  const std::string texte = exporter();
  auto f = lireFichierSauvegarde(texte);
  ASSERT_TRUE(f.ok());
  EXPECT_EQ(f->iterations, kIterationsEssai);
  auto clair = dechiffrerSauvegarde(f.valeur(), kPhrase);
  ASSERT_TRUE(clair.ok());
  const Json charge = lireJson(clair.valeur()).value();
  // Compacte, membres dans l'ordre ; la structure EN USAGE, pas la stockée.
  EXPECT_EQ(clair.valeur(), charge.dump());
  // Expected order: application, exporte_le, structure, then the tables as modulesAtelier() lists
  // them.
  std::vector<std::string> cles;
  for (const auto& [cle, v] : charge.items()) cles.push_back(cle);
  std::vector<std::string> attendues{"application", "exporte_le", "structure"};
  for (const auto& t : tablesModules()) attendues.push_back(t);
  EXPECT_EQ(cles, attendues);
  EXPECT_EQ(charge["application"], "com.korvan.tavelor");
  // kT0 is 1795946400000 ms: written as ISO text in the payload, but as plain decimals in the file
  // name checked below.
  EXPECT_EQ(charge["exporte_le"], "2026-11-29T10:00:00.000Z");
  EXPECT_EQ(charge["structure"], (Json{{"nomOrganisme", "En usage"}}));
  // Tables entières, exemples et formation compris, fiches telles que stockées.
  for (const auto& [t, v] : contenuModules()) EXPECT_EQ(charge[t].dump(), v.dump()) << t;
  EXPECT_EQ(charge["personnel_atelier"][0]["est_formation"], true);
  EXPECT_EQ(charge["caisse_menuiserie"][0]["est_exemple"], true);
  EXPECT_EQ(nomFichierSauvegarde(kT0), "ztr-sauvegarde-1795946400000.korvan.json");
  // The text read used by the export refuses a table that is not a module's, so accounts cannot
  // enter a payload by that path.
  EXPECT_EQ(base->lireTableModuleTexte("comptes").err().code, CodeErreur::Invalide);
}

TEST_F(Sauvegarde, AllerRetour) {
  const auto avant = contenuModules();
  const std::string texte = exporter();
  // Ce qui change ensuite disparaît à la restauration, sans tombstone.
  ASSERT_TRUE(base->supprimerFiches("commandes_menuiserie", {"c1"}, "proprietaire").ok());
  ecrire("catalogue_ouvrages", Json{{"id", "o1"}, {"designation", "Modifiée"}});
  ecrire("stock_bois_quincaillerie", Json{{"id", "s2"}, {"designation", "Créée après"}});
  const auto comptes = base->lireTout("comptes").valeur();
  // Read after c1 is deleted, so the equality below requires that the restore drop no tombstone
  // and add none for s2, which it makes disappear.
  const auto tombstones = base->lireTombstones().valeur();
  const auto entrees = journal().size();

  auto bilan = restaurerSauvegarde(*base, texte, kPhrase, "chef");
  ASSERT_TRUE(bilan.ok()) << bilan.message();
  EXPECT_EQ(bilan->tablesRestaurees, 5u);
  // One fiche per table: c1, o1, s1, p1 and k1. c1 counts once although it was written twice, and
  // s2, created after the export, is gone.
  EXPECT_EQ(bilan->lignesRestaurees, 5u);
  EXPECT_EQ(bilan->structure, (Json{{"nomOrganisme", "En usage"}}));
  const auto apres = contenuModules();
  for (const auto& [t, v] : avant) EXPECT_EQ(apres.at(t).dump(), v.dump()) << t;  // versions, op_uuid, ordre
  EXPECT_EQ(apres.at("commandes_menuiserie")[0]["version_enregistrement"], 2);
  EXPECT_EQ((*base->lireUn("parametres", "structure").valeur())["valeur"], (Json{{"nomOrganisme", "En usage"}}));
  EXPECT_EQ(base->lireTout("comptes").valeur(), comptes);
  EXPECT_EQ(base->lireTombstones().valeur(), tombstones);
  const auto j = journal();
  // The count was taken after the three edits, so the one extra entry is the restore's own,
  // whatever the number of fiches.
  ASSERT_EQ(j.size(), entrees + 1);
  EXPECT_EQ(j.back().utilisateur, "chef");
  EXPECT_EQ(j.back().action, "RESTAURATION_SAUVEGARDE");
  EXPECT_EQ(j.back().cible, "base_locale");
  EXPECT_EQ(j.back().details, "tables=5;lignes=5");
  EXPECT_TRUE(base->verifierJournal().valeur().intact);
}

// Phrase, instant and content are identical, so the difference between the two files comes from a
// new salt and IV at each export.
TEST_F(Sauvegarde, DeuxExportsDifferentsRestaurablesTousDeux) {
  const std::string a = exporter();
  const std::string b = exporter();
  EXPECT_NE(a, b);
  const auto fa = lireFichierSauvegarde(a).valeur();
  const auto fb = lireFichierSauvegarde(b).valeur();
  EXPECT_NE(fa.sel, fb.sel);
  EXPECT_NE(fa.iv, fb.iv);
  const auto avant = contenuModules();
  for (const auto* texte : {&a, &b}) {
    auto r = restaurerSauvegarde(*base, *texte, kPhrase, "chef");
    ASSERT_TRUE(r.ok()) << r.message();
    EXPECT_EQ(contenuModules(), avant);
  }
}

// Les paramètres réels : 600 000 itérations écrites dans le fichier, et un fichier sans
// `iterations` ou avec 0 se lit à 600 000.
TEST_F(Sauvegarde, SixCentMilleIterations) {
  const std::string texte = exporter(kIterationsSauvegarde);
  const std::string ligne = "  \"iterations\": 600000,\n";
  const auto pos = texte.find(ligne);
  // Without this stop, a change in the file's layout would make replace() throw on npos instead of
  // failing clearly.
  ASSERT_NE(pos, std::string::npos);
  // Three variants, each cut from a fresh copy so that `pos` stays right: the line as written, a
  // zero, and no line at all.
  for (const std::string& remplacement : {ligne, std::string("  \"iterations\": 0,\n"), std::string()}) {
    std::string t = texte;
    t.replace(pos, ligne.size(), remplacement);
    auto r = restaurerSauvegarde(*base, t, kPhrase, "chef");
    EXPECT_TRUE(r.ok()) << remplacement << r.message();
  }
  // Le même fichier annonçant 1 000 itérations ne s'ouvre pas : la dérivation suit le fichier.
  std::string faux = texte;
  faux.replace(pos, ligne.size(), "  \"iterations\": 1000,\n");
  EXPECT_FALSE(restaurerSauvegarde(*base, faux, kPhrase, "chef").ok());
}

// A table absent from the payload is left alone, not emptied, and an absent structure leaves the
// stored one in place. The fiche keeps its own version 4 and op_uuid.
TEST_F(Sauvegarde, ChargeUtileDUneSeuleTable) {
  const auto avant = contenuModules();
  const Json fiche = Json::parse(R"({"id":"k9","op_uuid":"op-k9","version_enregistrement":4,"libelle_operation":"Solde"})");
  const std::string texte = fichierDe(Json{{"caisse_menuiserie", Json::array({fiche})}}.dump());
  auto r = restaurerSauvegarde(*base, texte, kPhrase, "chef");
  ASSERT_TRUE(r.ok()) << r.message();
  EXPECT_EQ(r->tablesRestaurees, 1u);
  EXPECT_EQ(r->lignesRestaurees, 1u);
  EXPECT_TRUE(r->structure.is_null());
  const auto apres = contenuModules();
  for (const auto& t : tablesModules()) {
    if (t == "caisse_menuiserie")
      EXPECT_EQ(apres.at(t), Json::array({fiche}));
    else
      EXPECT_EQ(apres.at(t), avant.at(t)) << t;
  }
  EXPECT_EQ((*base->lireUn("parametres", "structure").valeur())["valeur"]["nomOrganisme"], "Stockée");
  EXPECT_EQ(journal().back().details, "tables=1;lignes=1");
}

// Le bilan compte les fiches stockées (un id répété n'en fait qu'une) ; une version hors de
// 1..2^53 − 1 écarte sa fiche, comptée ; un membre inconnu, même énorme, n'est jamais construit.
TEST_F(Sauvegarde, DoublonsEtVersionsHorsLimites) {
  std::string junk = "[";
  for (int i = 0; i < 20000; ++i) junk += i ? ",[]" : "[]";
  junk += "]";
  const std::string charge = R"({"inconnu":)" + junk + R"(,"commandes_menuiserie":[)"
                             R"({"id":"c1","version_enregistrement":1,"nom_client":"Premier"},)"
                             R"({"id":"c1","version_enregistrement":2,"nom_client":"Second"},)"
                             R"({"id":"c2","version_enregistrement":9007199254740992},)"
                             R"({"id":"c3","version_enregistrement":1e300},)"
                             R"({"id":"c4","version_enregistrement":0},)"
                             R"({"id":"c6","version_enregistrement":18446744073709551615},)"
                             R"({"id":"c5","version_enregistrement":9007199254740991}]})";
  auto r = restaurerSauvegarde(*base, fichierDe(charge), kPhrase, "chef");
  ASSERT_TRUE(r.ok()) << r.message();
  // Traced: the two c1 make one row, the later one winning, and c5 at 2^53 − 1 is the highest
  // version accepted, hence 2 rows. c2 at 2^53, c3 at 1e300, c4 at 0 and c6 at 2^64 − 1 are set
  // aside, hence 4.
  EXPECT_EQ(r->lignesRestaurees, 2u);
  EXPECT_EQ(r->horsVersion, 4u);
  const Json stockees = base->lireTout("commandes_menuiserie").valeur();
  ASSERT_EQ(stockees.size(), 2u);
  EXPECT_EQ(fiche("commandes_menuiserie", "c1")["nom_client"], "Second");
  EXPECT_TRUE(fiche("commandes_menuiserie", "c2").is_null());
  EXPECT_EQ(journal().back().details, "tables=1;lignes=2;hors_version=4");
}

// Chaque faute d'un fichier restauré : le seul message, et la base inchangée octet pour octet.
TEST_F(Sauvegarde, RefusSansRienChanger) {
  const std::string bon = exporter();
  // 17 is the 13 characters of the searched text plus 4 spaces of indentation: the position falls
  // on the first digit of the first byte.
  auto donnees = [&](const std::string& t) { return t.find("\"donnees\": [\n") + 17; };
  std::string octetInverse = bon;
  {
    // Le premier octet du chiffré, changé d'une unité (toujours dans 0..255).
    const auto debut = donnees(octetInverse);
    const auto fin = octetInverse.find(',', debut);
    const int v = std::stoi(octetInverse.substr(debut, fin - debut));
    octetInverse.replace(debut, fin - debut, std::to_string(v ^ 1));
  }
  std::string etiquetteInversee = bon;
  {
    // Starts from the end: the last closing bracket, then the last space before it, frame the
    // final number of the file. Flipping the high bit keeps it a byte: 5 becomes 133, 200 becomes
    // 72.
    const auto fin = etiquetteInversee.rfind("\n  ]");
    const auto debut = etiquetteInversee.rfind(' ', fin - 1) + 1;
    const int v = std::stoi(etiquetteInversee.substr(debut, fin - debut));
    etiquetteInversee.replace(debut, fin - debut, std::to_string(v ^ 0x80));
  }
  const std::string selCourt = [&] {
    std::string t = bon;
    // 9 is the length of the searched text, so `debut` opens the line of the first salt byte;
    // erasing through the line break leaves a well-formed list one byte short.
    const auto debut = t.find("\"sel\": [\n") + 9;
    t.erase(debut, t.find('\n', debut) + 1 - debut);
    return t;
  }();
  // A case that gives no phrase uses the right one, so its refusal is due to the file alone. The
  // `iterations` cases replace the four digits and keep the comma. "fiche sans id" also lists an
  // empty commandes_menuiserie, which must not end up emptied.
  const struct {
    const char* nom;
    std::string texte;
    std::string phrase = kPhrase;
  } cas[] = {
      {"phrase fausse", bon, "phrase secrète du posté"},
      {"phrase rognée", bon, "phrase secrète du poste "},
      {"octet du chiffré changé", octetInverse},
      {"étiquette changée", etiquetteInversee},
      {"tronqué", bon.substr(0, bon.size() * 2 / 3)},
      {"pas du JSON", "Bonjour"},
      {"iterations négatif", std::string(bon).replace(bon.find("1000,"), 4, "-1000")},
      {"iterations énorme", std::string(bon).replace(bon.find("1000,"), 4, "99999999999")},
      {"sel de 15 octets", selCourt},
      {"charge utile qui n'est pas du JSON", fichierDe("pas du json {")},
      {"charge utile liste", fichierDe(R"([{"commandes_menuiserie":[]}])")},
      {"charge utile texte", fichierDe(R"("commandes_menuiserie")")},
      {"charge utile UTF-8 invalide", fichierDe("{\"structure\":{\"nomOrganisme\":\"\xC3\"}}")},
      {"fiche sans id", fichierDe(R"({"commandes_menuiserie":[],"caisse_menuiserie":[{"libelle_operation":"x"}]})")},
      {"fiche qui n'est pas un objet", fichierDe(R"({"caisse_menuiserie":[1]})")},
  };
  // Taken once all the files are built, and compared after each case, so that a write is blamed on
  // the case that made it.
  const std::string octets = octetsBase();
  const std::string etat = etatComplet();
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    auto r = restaurerSauvegarde(*base, c.texte, c.phrase, "chef");
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.err().code, CodeErreur::Invalide);
    // A wrong phrase, a damaged file and a malformed payload give the same code and text: the
    // caller cannot tell them apart.
    EXPECT_EQ(r.message(), message::kSauvegardeInvalide);
    EXPECT_EQ(octetsBase(), octets);
  }
  EXPECT_EQ(etatComplet(), etat);
}

// Une panne de stockage au milieu (la dernière table, après que les quatre premières ont été
// vidées et remplies) annule tout : chaque table comme avant, aucune entrée de journal.
TEST_F(Sauvegarde, PanneAuMilieuToutCommeAvant) {
  const std::string texte = exporter();
  ASSERT_TRUE(base->supprimerFiches("commandes_menuiserie", {"c1"}, "proprietaire").ok());
  ecrire("stock_bois_quincaillerie", Json{{"id", "s2"}});
  const std::string etat = etatComplet();
  SqlBrut sql(fichier());
  // RAISE(ABORT) undoes only the failing INSERT and leaves the transaction open, so the four
  // tables already replaced come back only if the store rolls everything back.
  sql.executer("CREATE TRIGGER panne BEFORE INSERT ON caisse_menuiserie BEGIN SELECT RAISE(ABORT, 'panne simulée'); END");
  auto r = restaurerSauvegarde(*base, texte, kPhrase, "chef");
  // Dropped before the first ASSERT, which could leave the test early, and before the second
  // restore, which has to insert into this table.
  sql.executer("DROP TRIGGER panne");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.message(), message::kSauvegardeInvalide);
  EXPECT_EQ(etatComplet(), etat);
  // c1 was deleted after the export: still absent here, it proves the failed restore left nothing,
  // and its return below proves the second one went through.
  EXPECT_TRUE(base->lireUn("commandes_menuiserie", "c1").valeur() == std::nullopt);
  // Sans la panne, la même restauration passe.
  EXPECT_TRUE(restaurerSauvegarde(*base, texte, kPhrase, "chef").ok());
  EXPECT_TRUE(base->lireUn("commandes_menuiserie", "c1").valeur().has_value());
}

TEST_F(Sauvegarde, ExportRefuseUnePhraseCourte) {
  // Five characters are too few: the refusal has its own message, unlike the restore's single one.
  auto e = exporterSauvegarde(*base, Json::object(), "abcde", kT0, kIterationsEssai);
  ASSERT_FALSE(e.ok());
  EXPECT_EQ(e.message(), message::kPhraseSauvegardeCourte);
}

}  // namespace
}  // namespace korvan
