#include "core/store/base_donnees.h"

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include "core/store/detail/requetes_journal.h"
#include "core/store/detail/schema.h"
#include "core/store/essai_base.h"

namespace korvan {
namespace {

using essai::BaseEssai;
using essai::DossierTemporaire;
using essai::SqlBrut;

std::string contenu(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

void ecrireFichier(const std::filesystem::path& p, const std::string& octets) {
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f << octets;
}

TEST_F(BaseEssai, SchemaVersion1EnWalAvecLesTablesEtLesIndex) {
  SqlBrut sql(fichier());
  EXPECT_EQ(sql.valeur("PRAGMA user_version"), "1");
  EXPECT_EQ(sql.valeur("PRAGMA journal_mode"), "wal");

  std::set<std::string> tables;
  for (const auto& l : sql.lignes("SELECT name FROM sqlite_schema WHERE type = 'table'")) tables.insert(l[0]);
  EXPECT_EQ(tables, (std::set<std::string>{"comptes", "parametres", "journal", "meta", "formation",
                                           "commandes_menuiserie", "catalogue_ouvrages", "stock_bois_quincaillerie",
                                           "personnel_atelier", "caisse_menuiserie"}));

  // Index attendus, dans l'ordre de création (la clé primaire n'en fait pas partie) ; chaque
  // table de module finit par celui de l'ordre de sa liste (modifie_le).
  const std::map<std::string, std::vector<std::string>> attendus = {
      {"comptes", {"identifiant", "role", "actif"}},
      {"parametres", {}},
      {"journal", {"horodatage", "action", "cible"}},
      {"meta", {}},
      {"formation", {"apprenant_id", "module_id", "etat"}},
      {"commandes_menuiserie",
       {"cree_le", "est_exemple", "est_formation", "numero_commande", "date_commande", "date_livraison", "nom_client", "modifie_le",
        "argent", "apercu"}},
      {"catalogue_ouvrages",
       {"cree_le", "est_exemple", "est_formation", "code_ouvrage", "designation", "categorie", "cout_revient", "modifie_le"}},
      {"stock_bois_quincaillerie",
       {"cree_le", "est_exemple", "est_formation", "code_matiere", "designation", "categorie", "stock_actuel", "modifie_le",
        "argent"}},
      {"personnel_atelier",
       {"cree_le", "est_exemple", "est_formation", "code_fiche", "nom_complet", "role_categorie", "telephone", "modifie_le"}},
      {"caisse_menuiserie",
       {"cree_le", "est_exemple", "est_formation", "numero_piece", "date_operation", "type_operation",
        "libelle_operation", "modifie_le", "argent", "apercu"}},
  };
  for (const auto& [table, champs] : attendus) {
    std::vector<std::string> trouves;
    for (const auto& l : sql.lignes("SELECT name, sql FROM sqlite_schema WHERE type = 'index' AND tbl_name = '" + table +
                                    "' AND sql IS NOT NULL ORDER BY rowid")) {
      const std::string prefixe = "idx_" + table + "_";
      ASSERT_EQ(l[0].rfind(prefixe, 0), 0u) << l[0];
      const std::string champ = l[0].substr(prefixe.size());
      // Index d'expression sur le JSON de la fiche ; ceux de l'accueil et de l'aperçu de liste
      // couvrent plusieurs champs (detail/index_accueil.h, detail/index_apercu.h).
      if (champ != "argent" && champ != "apercu") {
        EXPECT_NE(l[1].find("json_extract(donnees, '$." + champ + "')"), std::string::npos) << l[1];
      }
      trouves.push_back(champ);
    }
    EXPECT_EQ(trouves, champs) << table;
  }
}

TEST_F(BaseEssai, LeJournalSeLitParSonIndexSansToutTrier) {
  // Sur un journal peuplé : aucune lecture dans l'ordre de la chaîne ne parcourt la table
  // entière pour la trier (un ajout coûterait alors autant que le journal est long).
  for (int i = 0; i < 50; ++i) ASSERT_TRUE(base->ajouterEntreeJournal("p", "MAJ_PARAMETRES", "structure", "x").ok());
  SqlBrut sql(fichier());
  sql.executer("ANALYZE");
  for (const std::string* requete :
       {&detail::sqlDerniereEntree(), &detail::sqlEntreesRecentes(), &detail::sqlParcoursChaine(), &detail::sqlDebutChaine(),
        &detail::sqlSuiteChaine()}) {
    SCOPED_TRACE(*requete);
    std::string plan;
    for (const auto& l : sql.lignes("EXPLAIN QUERY PLAN " + *requete)) plan += l.back() + "\n";
    EXPECT_NE(plan.find("USING INDEX idx_journal_horodatage"), std::string::npos) << plan;
    EXPECT_EQ(plan.find("USE TEMP B-TREE FOR ORDER BY"), std::string::npos) << plan;
  }
}

TEST_F(BaseEssai, LesDonneesSurviventALaReouverture) {
  ASSERT_TRUE(base->poser("parametres", Json{{"cle", "structure"}, {"valeur", {{"nomOrganisme", "Atelier"}}}}).ok());
  const Json f = ecrire("caisse_menuiserie", Json{{"libelle_operation", "Avance"}});
  rouvrir();
  EXPECT_EQ(fiche("caisse_menuiserie", f["id"].get<std::string>()), f);
  EXPECT_EQ((*base->lireUn("parametres", "structure").valeur())["valeur"]["nomOrganisme"], "Atelier");
  EXPECT_EQ(journal().size(), 1u);
  EXPECT_TRUE(base->verifierJournal().valeur().intact);
}

TEST_F(BaseEssai, UneSecondeInstanceEstRefusee) {
  auto seconde = BaseDonnees::ouvrir(dossier.chemin(), horloge);
  ASSERT_FALSE(seconde.ok());
  EXPECT_EQ(seconde.err().code, CodeErreur::Conflit);
  EXPECT_NE(seconde.message().find("déjà ouverte par une autre instance"), std::string::npos);
  EXPECT_NE(seconde.message().find(fichier().string()), std::string::npos);
  // La fermeture de la première libère le verrou.
  base.reset();
  EXPECT_TRUE(BaseDonnees::ouvrir(dossier.chemin(), horloge).ok());
}

// Fichiers qu'on ne doit jamais ouvrir ni « réparer » : le message dit quoi et où, et le
// fichier reste octet pour octet ce qu'il était.
struct CasFichierRefuse {
  const char* nom;
  std::function<void(const std::filesystem::path&)> preparer;
  const char* extrait;
};

class FichierRefuse : public ::testing::TestWithParam<CasFichierRefuse> {};

TEST_P(FichierRefuse, MessageClairEtFichierIntact) {
  DossierTemporaire dossier;
  const auto fichier = dossier.chemin() / kNomFichierBase;
  GetParam().preparer(fichier);
  const std::string avant = contenu(fichier);
  HorlogeFixe horloge(essai::kT0);
  auto r = BaseDonnees::ouvrir(dossier.chemin(), horloge);
  ASSERT_FALSE(r.ok());
  EXPECT_NE(r.message().find(GetParam().extrait), std::string::npos) << r.message();
  EXPECT_NE(r.message().find(fichier.string()), std::string::npos) << r.message();
  EXPECT_EQ(contenu(fichier), avant);
}

// Base du programme, fermée, avec assez de fiches pour occuper plusieurs pages.
void basePeuplee(const std::filesystem::path& fichier) {
  {
    HorlogeFixe h(essai::kT0);
    auto b = BaseDonnees::ouvrir(fichier.parent_path(), h);
    ASSERT_TRUE(b.ok()) << b.message();
    for (int i = 0; i < 200; ++i)
      ASSERT_TRUE(b.valeur()
                      ->enregistrerFiche("personnel_atelier", Json{{"nom_complet", std::string(300, 'x')}}, "p")
                      .ok());
  }
  SqlBrut(fichier).executer("PRAGMA wal_checkpoint(TRUNCATE)");
  std::filesystem::remove(fichier.string() + "-wal");
  std::filesystem::remove(fichier.string() + "-shm");
}

INSTANTIATE_TEST_SUITE_P(
    Ouverture, FichierRefuse,
    ::testing::Values(
        CasFichierRefuse{"texte", [](const auto& f) { ecrireFichier(f, "Ceci n'est pas une base.\n" + std::string(5000, 'z')); },
                         "n'est pas une base de données SQLite valide"},
        CasFichierRefuse{"entete_abimee",
                         [](const auto& f) {
                           basePeuplee(f);
                           std::string o = contenu(f);
                           o.replace(0, 16, "SQLite format 2");
                           ecrireFichier(f, o);
                         },
                         "n'est pas une base de données SQLite valide"},
        CasFichierRefuse{"pages_abimees",
                         [](const auto& f) {
                           basePeuplee(f);
                           std::string o = contenu(f);
                           ASSERT_GT(o.size(), 40000u);
                           for (std::size_t i = 8192; i < 40000; i += 7) o[i] = static_cast<char>(o[i] ^ 0x5a);
                           ecrireFichier(f, o);
                         },
                         "endommagé"},
        CasFichierRefuse{"base_etrangere",
                         [](const auto& f) { SqlBrut::creer(f, "CREATE TABLE clients(nom TEXT)"); },
                         "n'appartient pas à KORVAN Tavelor"},
        CasFichierRefuse{"schema_futur",
                         [](const auto& f) { SqlBrut::creer(f, "CREATE TABLE t(x); PRAGMA user_version = 7"); },
                         "schéma version 7"}),
    [](const auto& cas) { return std::string(cas.param.nom); });

TEST(OuvertureBase, DossierImpossibleACreerOuAEcrire) {
  DossierTemporaire dossier;
  HorlogeFixe horloge(essai::kT0);
  ecrireFichier(dossier.chemin() / "fichier", "x");
  auto r = BaseDonnees::ouvrir(dossier.chemin() / "fichier" / "donnees", horloge);
  ASSERT_FALSE(r.ok());
  EXPECT_NE(r.message().find("Impossible de créer le dossier de données"), std::string::npos) << r.message();

  // Dossier existant mais non inscriptible. Root passe outre les droits (et Windows ignore la
  // lecture seule d'un dossier) : /sys, vu aussi par Wine, refuse la création de fichiers à tous.
  namespace fs = std::filesystem;
  fs::path ferme = dossier.chemin() / "ferme";
  fs::create_directory(ferme);
  fs::permissions(ferme, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  if (std::ofstream(ferme / "essai")) {
    fs::permissions(ferme, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(ferme);
    ferme = "/sys";
  }
  r = BaseDonnees::ouvrir(ferme, horloge);
  ASSERT_FALSE(r.ok());
  EXPECT_NE(r.message().find("n'est pas accessible en écriture"), std::string::npos) << r.message();
  EXPECT_NE(r.message().find((ferme / kNomFichierBase).string()), std::string::npos) << r.message();
  std::error_code ec;
  if (ferme != "/sys") fs::permissions(ferme, fs::perms::owner_all, fs::perm_options::add, ec);
}

TEST(OuvertureBase, UnFichierVideDevientUneBaseNeuve) {
  DossierTemporaire dossier;
  ecrireFichier(dossier.chemin() / kNomFichierBase, "");
  HorlogeFixe horloge(essai::kT0);
  auto r = BaseDonnees::ouvrir(dossier.chemin(), horloge);
  ASSERT_TRUE(r.ok()) << r.message();
  EXPECT_EQ(SqlBrut(dossier.chemin() / kNomFichierBase).valeur("PRAGMA user_version"), "1");
}

// --- Accès simple -----------------------------------------------------------------------------

TEST_F(BaseEssai, AccesSimpleLitEtPoseLesTablesAnnexes) {
  for (const auto& [table, cle] : std::vector<std::pair<std::string, std::string>>{
           {"comptes", "id"}, {"parametres", "cle"}, {"meta", "cle"}, {"formation", "id"}}) {
    SCOPED_TRACE(table);
    ASSERT_TRUE(base->poser(table, Json{{cle, "a"}, {"v", 1}}).ok());
    ASSERT_TRUE(base->poserPlusieurs(table, Json::array({Json{{cle, "b"}, {"v", 2}}, Json{{cle, "a"}, {"v", 3}}})).ok());
    // Remplacement par clé ; l'ordre de lecture reste celui de la première insertion.
    EXPECT_EQ(base->lireTout(table).valeur(), Json::array({Json{{cle, "a"}, {"v", 3}}, Json{{cle, "b"}, {"v", 2}}}));
    EXPECT_EQ(*base->lireUn(table, "b").valeur(), (Json{{cle, "b"}, {"v", 2}}));
    EXPECT_FALSE(base->lireUn(table, "zz").valeur().has_value());
    ASSERT_TRUE(base->vider(table).ok());
    EXPECT_EQ(base->lireTout(table).valeur(), Json::array());
  }
  EXPECT_TRUE(journal().empty());  // les écritures simples ne journalisent rien
}

TEST_F(BaseEssai, ListesDeMetaLuesDefensivement) {
  const Json invitations = Json::array({Json{{"code", "123456"}}, Json{{"code", "654321"}}});
  ASSERT_TRUE(base->poser("meta", Json{{"cle", "invitations_equipe"}, {"valeur", invitations}}).ok());
  EXPECT_EQ(base->lireListeMeta("invitations_equipe").valeur(), invitations);
  EXPECT_EQ(base->lireListeMeta("absente").valeur(), Json::array());
  SqlBrut sql(fichier());
  for (const char* texte : {R"({"cle":"invitations_equipe","valeur":{"code":"1"}})",
                            R"({"cle":"invitations_equipe","valeur":"[]"})", R"({"cle":"invitations_equipe"})",
                            R"({"cle":"invitations_equipe","valeur":[)", R"([1,2])"}) {
    SCOPED_TRACE(texte);
    sql.executer(std::string("UPDATE meta SET donnees = '") + texte + "' WHERE cle = 'invitations_equipe'");
    auto r = base->lireListeMeta("invitations_equipe");
    ASSERT_TRUE(r.ok()) << r.message();
    EXPECT_EQ(r.valeur(), Json::array());
  }
}

TEST_F(BaseEssai, AccesSimpleGardeLOrdreEtTousLesMembres) {
  const Json compte = Json::parse(R"({"zeta":1,"id":"c1","alpha":{"y":2,"b":[3,"é"]},"role":"proprietaire","m":null})",
                                  nullptr, true, false);
  ASSERT_TRUE(base->poser("comptes", compte).ok());
  EXPECT_EQ(base->lireUn("comptes", "c1").valeur()->dump(), compte.dump());
}

struct CasRefus {
  const char* nom;
  std::function<Resultat<void>(BaseDonnees&)> operation;
  const char* extrait;
};

TEST_F(BaseEssai, AccesSimpleRefuseCeQuiContourneLeMagasin) {
  const std::vector<CasRefus> cas = {
      {"table inconnue", [](BaseDonnees& b) { return b.poser("clients", Json{{"id", "x"}}); }, "Table inconnue"},
      {"journal écrit", [](BaseDonnees& b) { return b.poser("journal", Json{{"id", "x"}}); }, "journal"},
      {"fiche posée sans version",
       [](BaseDonnees& b) { return b.poser("caisse_menuiserie", Json{{"id", "x"}}); }, "enregistrement versionné"},
      {"table de module vidée", [](BaseDonnees& b) { return b.vider("commandes_menuiserie"); },
       "enregistrement versionné"},
      {"clé absente", [](BaseDonnees& b) { return b.poser("comptes", Json{{"identifiant", "x"}}); }, "« id » manquant"},
      {"clé vide", [](BaseDonnees& b) { return b.poser("parametres", Json{{"cle", ""}}); }, "« cle » manquant"},
      {"pas un objet", [](BaseDonnees& b) { return b.poser("meta", Json::array()); }, "objet attendu"},
      {"lot avec une clé absente",
       [](BaseDonnees& b) { return b.poserPlusieurs("comptes", Json::array({Json{{"id", "ok"}}, Json{{"x", 1}}})); },
       "« id » manquant"},
      {"lot qui n'est pas une liste", [](BaseDonnees& b) { return b.poserPlusieurs("comptes", Json{{"id", "a"}}); },
       "liste attendue"},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    auto r = c.operation(*base);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.err().code, CodeErreur::Invalide);
    EXPECT_NE(r.message().find(c.extrait), std::string::npos) << r.message();
  }
  EXPECT_EQ(base->lireTout("comptes").valeur(), Json::array());  // le lot refusé n'a rien écrit
  EXPECT_FALSE(base->lireTout("journal").ok());
}

TEST_F(BaseEssai, CompteursDeLAccueilIgnorentLesSeulesFichesDeFormation) {
  ecrire("commandes_menuiserie", Json{{"nom_client", "A"}});
  ecrire("commandes_menuiserie", Json{{"nom_client", "B"}}, "p", true);
  ecrire("caisse_menuiserie", Json{{"libelle_operation", "C"}});
  // `est_formation` écrit autrement que true (restauration d'une sauvegarde) : la fiche compte.
  ASSERT_TRUE(base
                  ->remplacerTablesModules(
                      Json{{"personnel_atelier", Json::array({Json{{"id", "p1"}, {"est_formation", "true"}},
                                                              Json{{"id", "p2"}, {"est_formation", 1}},
                                                              Json{{"id", "p3"}, {"est_formation", true}}})}},
                      "p")
                  .ok());
  ASSERT_TRUE(base->genererExemples("p").ok());
  EXPECT_EQ(base->compteursAccueil().valeur(),
            (Json{{"module1", 1 + 3}, {"module2", 3}, {"module3", 3}, {"module4", 2 + 3}, {"module5", 1 + 3},
                  {"total", 4 + 3 + 3 + 5 + 4}}));
}

TEST_F(BaseEssai, EcrituresConcurrentesSansPerteNiChaineCassee) {
  // Plusieurs fils écrivent la même fiche et d'autres : aucune écriture perdue, chaque fiche
  // a autant de versions que d'écritures et le journal reste une seule chaîne.
  const Json premiere = ecrire("stock_bois_quincaillerie", Json{{"designation", "Iroko"}});
  const std::string id = premiere["id"];
  constexpr int kFils = 4, kTours = 40;
  std::vector<std::thread> fils;
  for (int f = 0; f < kFils; ++f)
    fils.emplace_back([&, f] {
      for (int i = 0; i < kTours; ++i) {
        EXPECT_TRUE(base->enregistrerFiche("stock_bois_quincaillerie", Json{{"id", id}, {"stock_actuel", i}}, "p").ok());
        EXPECT_TRUE(base->enregistrerFiche("caisse_menuiserie", Json{{"id", "f" + std::to_string(f)}}, "p").ok());
      }
    });
  for (auto& t : fils) t.join();
  EXPECT_EQ(fiche("stock_bois_quincaillerie", id)["version_enregistrement"], 1 + kFils * kTours);
  for (int f = 0; f < kFils; ++f)
    EXPECT_EQ(fiche("caisse_menuiserie", "f" + std::to_string(f))["version_enregistrement"], kTours);
  const auto v = base->verifierJournal().valeur();
  EXPECT_TRUE(v.intact);
  EXPECT_EQ(v.total, static_cast<std::size_t>(1 + 2 * kFils * kTours));
}

}  // namespace
}  // namespace korvan
