/*
 * Exercises the exchange cycle of the controller against a real test database and a fake server
 * that replays prepared pulls and records what is pushed. Each test queues changes with preparer,
 * runs a cycle with executerCycle or through the timer thread, then checks the report, the stored
 * records, the journal and the pushes. Whole snapshots land in pousses and partial ones in deltas,
 * so a test can tell which kind of push was chosen. The timer tests wait for rest before counting
 * cycles, because triggers that arrive close together merge. Two tests call the account merge and
 * the snapshot builder directly, without a cycle.
 */
#include "core/team/controleur_equipe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/accounts/invitation.h"
#include "core/store/essai_base.h"
#include "core/sync/conflits_sync.h"
#include "core/team/comptes_distants.h"

namespace korvan {
namespace {

using essai::BaseEssai;
using essai::SqlBrut;

constexpr const char* kTable = "commandes_menuiserie";

// Serveur factice : rend les tirages préparés, un par appel, et garde les instantanés poussés.
// Le premier tirage peut attendre qu'on le libère (cycle en cours).
class ServeurFactice final : public ServeurEquipe {
 public:
  // The starting snapshot is stored with the pushed ones, so after demarrerServeur nbPousses is
  // already 1 and later counts include it.
  Resultat<Json> demarrer(std::uint16_t port, std::string_view instantane) override {
    std::lock_guard l(m);
    actif_ = true;
    pousses.emplace_back(instantane);
    return Json{{"actif", true}, {"port", port}, {"url_base", "http://127.0.0.1:47820"}, {"sessions", Json::array()}};
  }
  void arreter() override { actif_ = false; }
  Json etat() override { return Json{{"actif", actif_.load()}, {"revision", 3}}; }
  Resultat<Json> majSnapshot(std::string_view instantane) override {
    std::lock_guard l(m);
    pousses.emplace_back(instantane);
    return Json{{"ok", true}, {"revision", 4}};
  }
  // Kept apart from pousses, so that "a delta but no whole snapshot" can be asserted by comparing
  // the two sizes.
  Resultat<Json> majDelta(const Json& delta) override {
    std::lock_guard l(m);
    deltas.push_back(delta);
    return Json{{"ok", true}, {"revision", 5}};
  }
  // The counter rises before the queue is looked at, so the first call blocks even when no pull
  // was prepared. The wait releases m, which lets the test take the lock, see dans_tirage and set
  // libere; later calls pass straight through.
  Json tirerMutations() override {
    std::unique_lock l(m);
    ++tirages_faits;
    if (bloquer_premier && tirages_faits == 1) {
      dans_tirage = true;
      cv.notify_all();
      cv.wait(l, [&] { return libere; });
    }
    // An empty queue gives an empty change list and null for accounts and invitations. Null stands
    // for "nothing to take", unlike an empty array, which is a list that gets merged.
    if (tirages.empty()) return Json{{"mutations", Json::array()}, {"comptes_maj", nullptr}, {"invitations_maj", nullptr}};
    Json t = tirages.front();
    tirages.erase(tirages.begin());
    return t;
  }
  void revoquerSession(std::string_view jeton) override { revoques.emplace_back(jeton); }
  bool actif() const override { return actif_.load(); }

  // Queues one pull; successive calls are served in order, one per cycle. Leaving out comptes or
  // invitations sends null, so a test about an empty list has to pass Json::array() explicitly.
  void preparer(Json mutations, Json comptes = nullptr, Json invitations = nullptr) {
    std::lock_guard l(m);
    tirages.push_back(Json{{"mutations", std::move(mutations)}, {"comptes_maj", std::move(comptes)},
                           {"invitations_maj", std::move(invitations)}});
  }
  std::size_t nbPousses() {
    std::lock_guard l(m);
    return pousses.size();
  }
  // Needs at least one whole snapshot pushed or a start through the controller: back() on an empty
  // vector is undefined. A delta does not count here.
  Json dernierPousse() {
    std::lock_guard l(m);
    return *lireJson(pousses.back());
  }

  std::mutex m;
  // Signals both ways: the fake announces that it is inside the first pull, and the test announces
  // that it may leave. Both sides wait on a predicate under m, so a notification sent before the
  // wait starts is not lost.
  std::condition_variable cv;
  std::vector<Json> tirages;
  std::vector<std::string> pousses;
  std::vector<Json> deltas;
  std::vector<std::string> revoques;
  int tirages_faits = 0;
  bool bloquer_premier = false;
  bool dans_tirage = false;
  bool libere = false;
  // True from construction, so a test can call executerCycle without demarrerServeur. The
  // controller then has no known push, and its first push is a whole snapshot.
  std::atomic<bool> actif_{true};
};

// The record announces version 9, far above what the store holds in these tests, so it does not
// count as made on an outdated version. The store still assigns its own number: a new record gets
// 1, not 9. A null utilisateur leaves the field out, which makes the controller fall back to its
// default author.
Json upsert(const std::string& op, const std::string& id, const std::string& client, const char* table = kTable,
            const char* utilisateur = "awa.n") {
  Json c{{"op_uuid", op}, {"type", "upsert"}, {"table", table},
         {"record", {{"id", id}, {"client", client}, {"version_enregistrement", 9}, {"op_uuid", op}}}};
  if (utilisateur != nullptr) c["utilisateur"] = utilisateur;
  return c;
}

// A deletion names its target with a top-level id and carries no record, unlike an upsert, where
// the id is inside the record.
Json suppression(const std::string& op, const std::string& id) {
  return Json{{"op_uuid", op}, {"type", "delete"}, {"table", kTable}, {"id", id}, {"utilisateur", "awa.n"}};
}

class ControleurTest : public BaseEssai {
 protected:
  void SetUp() override {
    BaseEssai::SetUp();
    OptionsControleurEquipe o;
    o.identite = {"KORVAN Tavelor", "1.0.1", "com.korvan.tavelor"};
    // Runs on whichever thread executes the cycle and lignes has no lock, so read it only after a
    // cycle run on the test's own thread or once the timer is at rest.
    o.journalTechnique = [this](const std::string& l) { lignes.push_back(l); };
    // Aucune période n'échoit pendant un essai : seuls les déclenchements font tourner le
    // minuteur, et les comptes exacts de cycles ne dépendent pas de la charge de la machine.
    o.periode = std::chrono::hours(24);
    controleur = std::make_unique<ControleurEquipe>(*base, serveur, o);
  }
  // The controller refers to both the database and the server and its destructor stops the timer
  // thread, so it has to go before either of them.
  void TearDown() override { controleur.reset(); }

  // A missing record comes back as a null Json, which tests check with is_null(). A failed read
  // also returns null but marks the test as failed, so the two cases stay distinct.
  Json fiche(const std::string& id) {
    auto r = base->lireUn(kTable, id);
    EXPECT_TRUE(r.ok());
    return r.ok() && r.valeur() ? *r.valeur() : Json();
  }
  // Keeps journal order, which lets tests check the order of writes. An entry reads like "CREATION
  // commandes_menuiserie:r1".
  std::vector<std::string> actions(const std::string& auteur) {
    std::vector<std::string> a;
    for (const auto& e : journal())
      if (e.utilisateur == auteur) a.push_back(e.action + " " + e.cible);
    return a;
  }
  // Makes the insertion of one id fail inside SQLite itself, so the real error path of the store
  // runs. The trigger is stored in the database schema, so it applies to the controller's writes
  // too and lasts until it is dropped.
  void panneSurFiche(const std::string& id) {
    SqlBrut(fichier()).executer(std::string("CREATE TRIGGER panne BEFORE INSERT ON ") + kTable + " WHEN NEW.id = '" + id +
                               "' BEGIN SELECT RAISE(ABORT, 'disque plein simulé'); END");
  }

  // Declared before controleur: members are destroyed in reverse order, so the server outlives the
  // controller that refers to it.
  ServeurFactice serveur;
  std::vector<std::string> lignes;
  std::unique_ptr<ControleurEquipe> controleur;
};

// Covers the three kinds of replay at once: two changes to r1 that must apply in order, a deletion
// of a record the workstation already had, and a change without an author. Four changes give four
// writes, three under awa.n and one under collab_wifi.
TEST_F(ControleurTest, RejoueLaFileDansLOrdreAuNomDuCollaborateurPuisPousse) {
  ASSERT_TRUE(base->enregistrerFiche(kTable, Json{{"id", "r2"}, {"client", "Bakala"}}, "proprietaire").ok());
  serveur.preparer(Json::array({upsert("op1", "r1", "Mabiala"), upsert("op2", "r1", "Mabiala & fils"),
                                suppression("op3", "r2"), upsert("op4", "r3", "Sans nom", kTable, nullptr)}));
  const BilanCycle b = controleur->executerCycle();
  EXPECT_EQ(b.ecrites, 4u);
  EXPECT_TRUE(b.pousse) << b.echec;
  EXPECT_EQ(fiche("r1")["client"], "Mabiala & fils");
  EXPECT_EQ(fiche("r1")["version_enregistrement"], 2) << "la version est celle du poste, pas du miroir";
  EXPECT_TRUE(fiche("r2").is_null());
  // A deletion is journalled as a group even for a single record, and its target is the table
  // alone, without an id.
  EXPECT_EQ(actions("awa.n"), (std::vector<std::string>{"CREATION commandes_menuiserie:r1",
                                                         "MODIFICATION commandes_menuiserie:r1",
                                                         "SUPPRESSION_GROUPEE commandes_menuiserie"}));
  EXPECT_EQ(actions("collab_wifi").size(), 1u);
  EXPECT_EQ(tombstones().size(), 1u);
  const Json pousse = serveur.dernierPousse();
  // r1 and r3 remain; r2 was deleted and shows up as a tombstone instead.
  ASSERT_EQ(pousse["tables"][kTable].size(), 2u);
  EXPECT_EQ(controleur->changements(), 4u);
}

// Au repos, un cycle ne relit rien et ne pousse rien ; un changement ne pousse que lui.
TEST_F(ControleurTest, SeulCeQuiAChangeEstPousseEtRienAuRepos) {
  ASSERT_TRUE(base->enregistrerFiche(kTable, Json{{"id", "r0"}, {"client", "Bakala"}}, "proprietaire").ok());
  ASSERT_TRUE(controleur->demarrerServeur(47820).ok());
  ASSERT_EQ(serveur.nbPousses(), 1u);
  // The start already recorded the write number of the store, and nothing has been written since,
  // so each cycle finds the same number and skips the push.
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(controleur->executerCycle().pousse);
  EXPECT_EQ(serveur.nbPousses(), 1u);
  EXPECT_TRUE(serveur.deltas.empty());

  // The timer thread is not started in this test, so these writes trigger no cycle and pile up
  // until the explicit one. The single delta then has to cover the workstation's writes and the
  // collaborator's change together.
  ASSERT_TRUE(base->enregistrerFiche(kTable, Json{{"id", "r1"}, {"client", "Mabiala"}}, "proprietaire").ok());
  ASSERT_TRUE(base->enregistrerFiche(kTable, Json{{"id", "f1"}}, "proprietaire", true).ok());
  ASSERT_TRUE(base->supprimerFiches(kTable, {"r0"}, "proprietaire").ok());
  serveur.preparer(Json::array({upsert("op1", "r2", "Collab")}));
  BilanCycle b = controleur->executerCycle();
  EXPECT_TRUE(b.pousse) << b.echec;
  ASSERT_EQ(serveur.deltas.size(), 1u);
  const Json d = serveur.deltas.back();
  ASSERT_EQ(d["fiches"][kTable].size(), 2u);
  EXPECT_EQ(d["fiches"][kTable][0]["id"], "r1");
  EXPECT_EQ(d["fiches"][kTable][1]["id"], "r2");
  EXPECT_EQ(d["fiches"][kTable][1]["version_enregistrement"], 1) << "la fiche telle que le poste l'a écrite";
  // La fiche de formation n'est jamais servie ; la supprimée part avec la liste des tombstones.
  EXPECT_EQ(d["retirees"][kTable], (Json::array({"f1", "r0"})));
  // Only r0 leaves a tombstone. f1 is listed among the withdrawn ids because it is not served, not
  // because it was deleted.
  EXPECT_EQ(d["tombstones"].size(), 1u);
  EXPECT_FALSE(d.contains("comptes"));
  EXPECT_FALSE(d.contains("structure"));
  EXPECT_EQ(serveur.nbPousses(), 1u) << "aucun instantané entier";
  // The delta push moved the known write number forward, including the cycle's own write of r2, so
  // the next cycle has nothing left to send.
  EXPECT_FALSE(controleur->executerCycle().pousse);

  // Une écriture qui ne touche rien de servi (le journal seul) ne pousse rien.
  ASSERT_TRUE(base->ajouterEntreeJournal("p", "ESSAI", "x", "y").ok());
  EXPECT_FALSE(controleur->executerCycle().pousse);
  // Une table entière remplacée : l'instantané entier.
  ASSERT_TRUE(base->remplacerTablesModules(Json{{kTable, Json::array({Json{{"id", "z"}}})}}, "p").ok());
  EXPECT_TRUE(controleur->executerCycle().pousse);
  // One push from the start plus this one. The delta count below stays at 1, which shows that the
  // replacement was not sent in both forms.
  EXPECT_EQ(serveur.nbPousses(), 2u);
  EXPECT_EQ(serveur.dernierPousse()["tables"][kTable].size(), 1u);
  EXPECT_EQ(serveur.deltas.size(), 1u);
}

// The same change pulled twice, as after a repeated delivery. The second pass recognises the
// op_uuid, so the version stays at 1 and the journal does not grow.
TEST_F(ControleurTest, UnChangementDejaStockeParSonOpUuidNEcritRien) {
  serveur.preparer(Json::array({upsert("op1", "r1", "Mabiala")}));
  serveur.preparer(Json::array({upsert("op1", "r1", "Mabiala")}));
  (void)controleur->executerCycle();
  const auto avant = journal().size();
  (void)controleur->executerCycle();
  EXPECT_EQ(journal().size(), avant);
  EXPECT_EQ(fiche("r1")["version_enregistrement"], 1);
}

// Le miroir a accepté une modification faite sur v1 alors que le poste avait déjà écrit v2 :
// le cycle garde v2, pose un conflit avec les deux, et n'écrit rien d'autre.
TEST_F(ControleurTest, UnChangementFaitSurUneVersionDepasseeDevientUnConflit) {
  ASSERT_TRUE(base->enregistrerFiche(kTable, Json{{"id", "r1"}, {"client", "Bakala"}}, "proprietaire").ok());
  ASSERT_TRUE(base->enregistrerFiche(kTable, Json{{"id", "r1"}, {"client", "Bakala SARL"}}, "proprietaire").ok());
  // The op_uuid the store gave to the workstation's second write. Reusing it below imitates a
  // change that is already the current state of the record.
  const std::string opPoste = fiche("r1")["op_uuid"];
  // The version in a record is the one it would have after the change: 2 means it was made on v1,
  // 3 that it was made on v2. With v2 stored, 2 is outdated and 3 is accepted. The change is taken
  // by value, so the original is untouched.
  const auto version = [](Json c, int v) {
    c["record"]["version_enregistrement"] = v;
    return c;
  };
  struct Cas {
    const char* nom;
    Json changement;
    std::size_t ecrites, conflits, journalisees;
    const char* client;  // la fiche r1 après le cycle
    int versionApres;
  };
  // The order matters, since each case starts from the state the previous one left. The third has
  // a lower version than the stored one, but its op_uuid matches, so it counts as written and
  // neither changes the record nor raises a conflict. The last one moves r1 from v2 to v3.
  const std::vector<Cas> cas{
      {"fait sur v1 (miroir en retard)", version(upsert("opA", "r1", "Mabiala"), 2), 0, 1, 0, "Bakala SARL", 2},
      {"le même, tiré deux fois", version(upsert("opA", "r1", "Mabiala"), 2), 0, 1, 0, "Bakala SARL", 2},
      {"déjà appliqué ici (même op_uuid)", version(upsert(opPoste, "r1", "Autre"), 1), 1, 0, 0, "Bakala SARL", 2},
      {"fait sur v2", version(upsert("opB", "r1", "Mabiala & fils"), 3), 1, 0, 1, "Mabiala & fils", 3},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    const auto journalAvant = journal().size();
    // The companion change derives its op_uuid and id from the case name, so it is a fresh
    // creation each time. It accounts for the "+ 1" in the write and journal checks, and shows
    // that a conflict does not stop the queue.
    serveur.preparer(Json::array({c.changement, upsert("op-" + std::string(c.nom), std::string("n-") + c.nom, "N")}));
    const BilanCycle b = controleur->executerCycle();
    EXPECT_EQ(b.ecrites, c.ecrites + 1) << "le changement suivant s'écrit quand même";
    EXPECT_EQ(b.conflits, c.conflits);
    EXPECT_EQ(b.ignorees, 0u);
    EXPECT_EQ(fiche("r1")["client"], c.client);
    EXPECT_EQ(fiche("r1")["version_enregistrement"], c.versionApres);
    EXPECT_EQ(journal().size(), journalAvant + c.journalisees + 1) << "un conflit n'écrit rien au journal";
  }
  // Un seul conflit en attente, rien perdu : la fiche du poste telle qu'elle était, et la
  // modification du collaborateur entière.
  const auto conflits = conflitsEnAttente(*base);
  ASSERT_TRUE(conflits.ok());
  // opA was pulled twice, yet it leaves one conflict, not two.
  ASSERT_EQ(conflits->size(), 1u);
  const ConflitSync& k = conflits->front();
  EXPECT_EQ(k.source, "equipe");
  EXPECT_EQ(k.id, "r1");
  // By now r1 is at v3 with another client, but the conflict still shows v2: it holds the record
  // as it was when the conflict was raised.
  EXPECT_EQ(k.local["client"], "Bakala SARL");
  EXPECT_EQ(k.local["version_enregistrement"], 2);
  EXPECT_EQ(k.distant["client"], "Mabiala");
  EXPECT_EQ(k.distant["op_uuid"], "opA");
}

// r2 sits in the middle of the batch, so the test shows that r1 before it and r3 after it are both
// held back with it.
TEST_F(ControleurTest, UnEchecDEcritureGardeLeResteEtNePoussePasAvantDeLAvoirEcrit) {
  panneSurFiche("r2");
  serveur.preparer(Json::array({upsert("op1", "r1", "A"), upsert("op2", "r2", "B"), upsert("op3", "r3", "C")}));
  const std::size_t poussesAvant = serveur.nbPousses();
  BilanCycle b = controleur->executerCycle();
  // Un lot (même table, même auteur) s'écrit en une transaction : la panne n'en laisse rien.
  EXPECT_EQ(b.ecrites, 0u);
  EXPECT_EQ(b.enAttente, 3u);
  EXPECT_FALSE(b.pousse);
  EXPECT_FALSE(b.echec.empty());
  EXPECT_TRUE(fiche("r1").is_null());
  EXPECT_EQ(serveur.nbPousses(), poussesAvant) << "une poussée effacerait ces changements du miroir";
  // The refusal is not an error: the result itself holds a value, and ok is false inside that
  // value.
  EXPECT_EQ(controleur->pousser().valeur()["ok"], false);
  EXPECT_EQ(controleur->etat()["en_attente"], 3);

  b = controleur->executerCycle();  // la panne dure : rien de perdu, toujours rien de poussé
  EXPECT_EQ(b.enAttente, 3u);
  EXPECT_EQ(serveur.nbPousses(), poussesAvant);

  SqlBrut(fichier()).executer("DROP TRIGGER panne");
  serveur.preparer(Json::array({upsert("op4", "r4", "D")}));
  b = controleur->executerCycle();
  // The three held changes plus the newly pulled op4.
  EXPECT_EQ(b.ecrites, 4u);
  EXPECT_TRUE(b.pousse);
  EXPECT_EQ(fiche("r2")["client"], "B");
  EXPECT_EQ(fiche("r4")["client"], "D");
  // L'ordre est gardé : r2 et r3 (tirés d'abord) avant r4.
  std::vector<std::string> cibles;
  // Cuts "CREATION commandes_menuiserie:r1" down to "r1". Without a colon, find returns npos, and
  // npos + 1 wraps to 0, so the whole text would be kept.
  for (const auto& a : actions("awa.n")) cibles.push_back(a.substr(a.find(':') + 1));
  EXPECT_EQ(cibles, (std::vector<std::string>{"r1", "r2", "r3", "r4"}));
}

// Six refusals for six reasons: three tables the network may not write, a record without an id, an
// entry that is not an object and an unknown type. The valid change comes last, so it is reached
// only if each refusal lets the queue go on.
TEST_F(ControleurTest, UnChangementRefuseEstSauteEtLeSuivantEstEcrit) {
  const Json avantComptes = base->lireTout(kTableComptes).valeur();
  Json sansId = upsert("op2", "x", "X");
  sansId["record"].erase("id");
  serveur.preparer(Json::array({upsert("op1", "c1", "pirate", "comptes"), upsert("op0", "m1", "pirate", "meta"),
                                upsert("op9", "f1", "pirate", "formation"), sansId, Json("pas un objet"),
                                Json{{"type", "renommer"}, {"table", kTable}, {"id", "r"}},
                                upsert("op3", "r1", "Valide")}));
  const BilanCycle b = controleur->executerCycle();
  EXPECT_EQ(b.ignorees, 6u);
  EXPECT_EQ(b.ecrites, 1u);
  // Refused changes are dropped rather than kept waiting, so they do not hold back the push as a
  // failed write does.
  EXPECT_TRUE(b.pousse);
  EXPECT_EQ(fiche("r1")["client"], "Valide");
  EXPECT_EQ(base->lireTout(kTableComptes).valeur(), avantComptes);
  EXPECT_FALSE(base->lireUn(kTableMeta, "m1").valeur().has_value());
  // One technical line per refused change, and none for the accepted one.
  EXPECT_EQ(lignes.size(), 6u);
}

TEST(ComptesDistants, SeulsLesSecretsDuPremierAccesSontRepris) {
  const Json local{{"id", "c1"}, {"identifiant", "awa.n"}, {"role", "operateur"}, {"actif", false},
                   {"premier_acces", true}, {"sel_hex", "aa"}, {"pin_hash_hex", "bb"}, {"mot_de_passe_hash_hex", "cc"}};
  Json distant = local;
  distant["actif"] = true;  // révoqué ici pendant ce temps : jamais réactivé par le réseau
  distant["role"] = "gestionnaire";
  distant["premier_acces"] = false;
  distant["sel_hex"] = "0a1b";
  distant["pin_hash_hex"] = "2c3d";
  distant["mot_de_passe_hash_hex"] = "4E5F";
  // The result is the local account with only the secrets and the end of the first access taken
  // from the remote one. Role and active state stay local even though the remote side differs on
  // both.
  const auto maj = reprendrePremierAcces(local, distant);
  ASSERT_TRUE(maj);
  EXPECT_EQ((*maj)["actif"], false);
  EXPECT_EQ((*maj)["role"], "operateur");
  EXPECT_EQ((*maj)["premier_acces"], false);
  EXPECT_EQ((*maj)["sel_hex"], "0a1b");
  EXPECT_EQ((*maj)["mot_de_passe_hash_hex"], "4E5F");

  struct Cas {
    const char* nom;
    std::function<void(Json& local, Json& distant)> changer;
  };
  // Each case breaks one condition of a pair that is otherwise accepted, so a wrong acceptance
  // points to that check. The 300 characters of the last one are valid hexadecimal digits, so the
  // length alone causes the refusal.
  const std::vector<Cas> refus{
      {"premier accès déjà terminé ici", [](Json& l, Json&) { l["premier_acces"] = false; }},
      {"premier accès absent ici", [](Json& l, Json&) { l.erase("premier_acces"); }},
      {"distant encore au premier accès", [](Json&, Json& d) { d["premier_acces"] = true; }},
      {"sel vide", [](Json&, Json& d) { d["sel_hex"] = ""; }},
      {"empreinte non hexadécimale", [](Json&, Json& d) { d["pin_hash_hex"] = "zz"; }},
      {"mot de passe absent", [](Json&, Json& d) { d.erase("mot_de_passe_hash_hex"); }},
      {"empreinte trop longue", [](Json&, Json& d) { d["pin_hash_hex"] = std::string(300, 'a'); }},
  };
  for (const auto& c : refus) {
    // Fresh copies for each case, so that one alteration does not carry over to the next.
    Json l = local, d = distant;
    c.changer(l, d);
    EXPECT_FALSE(reprendrePremierAcces(l, d)) << c.nom;
  }
}

TEST_F(ControleurTest, LesComptesDuReseauNeDefontPasUneRevocationEtNeCreentRien) {
  const Json local{{"id", "c1"}, {"identifiant", "awa.n"}, {"role", "operateur"}, {"actif", false},
                   {"premier_acces", true}, {"sel_hex", "aa"}, {"pin_hash_hex", "bb"}, {"mot_de_passe_hash_hex", "cc"}};
  ASSERT_TRUE(base->poser(kTableComptes, local).ok());
  Json distant = local;
  distant["actif"] = true;
  distant["premier_acces"] = false;
  distant["sel_hex"] = "01";
  distant["pin_hash_hex"] = "02";
  distant["mot_de_passe_hash_hex"] = "03";
  Json inconnu = distant;
  inconnu["id"] = "c-inconnu";
  serveur.preparer(Json::array(), Json::array({distant, inconnu}));
  const BilanCycle b = controleur->executerCycle();
  // Two accounts arrive and one is counted: c1 receives its secrets, while the id unknown here is
  // skipped instead of being created.
  EXPECT_EQ(b.comptes, 1u);
  const Json lu = *base->lireUn(kTableComptes, "c1").valeur();
  EXPECT_EQ(lu["actif"], false);
  EXPECT_EQ(lu["sel_hex"], "01");
  EXPECT_FALSE(base->lireUn(kTableComptes, "c-inconnu").valeur().has_value());
  EXPECT_EQ(controleur->changements(), 1u);
}

TEST_F(ControleurTest, UneListeDInvitationsVideSeFusionneSansRienEffacer) {
  const Json invitation{{"code", "123456"}, {"collaborateur_id", "c1"}, {"cree_le", "2026-11-29T10:00:00.000Z"},
                        {"expire_le", "2026-11-29T10:15:00.000Z"}, {"statut", "active"}};
  ASSERT_TRUE(base->poser(kTableMeta, Json{{"cle", kCleInvitations}, {"valeur", Json::array({invitation})}}).ok());
  // The three arguments differ on purpose: no changes, null for "no accounts to take", and an
  // invitation list that is present but empty. Treating that list as a replacement would erase the
  // stored invitation.
  serveur.preparer(Json::array(), nullptr, Json::array());
  (void)controleur->executerCycle();
  ASSERT_EQ(base->lireListeMeta(kCleInvitations).valeur().size(), 1u);
  Json consommee = invitation;
  consommee["statut"] = "consommee";
  // The same code comes back with a new status, and the merge updates the stored invitation in
  // place.
  serveur.preparer(Json::array(), nullptr, Json::array({consommee}));
  (void)controleur->executerCycle();
  EXPECT_EQ(base->lireListeMeta(kCleInvitations).valeur()[0]["statut"], "consommee");
}

// Ids des fiches d'une table dans un delta poussé.
std::vector<std::string> idsPousses(const Json& delta) {
  std::vector<std::string> ids;
  // A delta that does not touch the table has no key for it, so both levels are checked and the
  // result is then an empty list.
  if (delta.contains("fiches") && delta["fiches"].contains(kTable))
    for (const Json& f : delta["fiches"][kTable]) ids.push_back(f.value("id", ""));
  return ids;
}

// Budget d'écriture épuisé (0 : une transaction par cycle) : ce qui est écrit part aussitôt ;
// une fiche qu'un changement encore en attente touche reste de côté jusqu'à son écriture, pour
// que le miroir ne reprenne pas une version plus ancienne que celle du collaborateur.
TEST_F(ControleurTest, BudgetEpuiseEcritEnPlusieursCyclesEtPoussePartiellement) {
  OptionsControleurEquipe o;
  o.identite = {"KORVAN Tavelor", "1.0.1", "com.korvan.tavelor"};
  o.journalTechnique = [](const std::string&) {};
  o.periode = std::chrono::hours(24);
  o.budgetEcriture = std::chrono::milliseconds(0);
  o.changementsParTransaction = 2;
  // Replaces the controller from SetUp, which used the default budget. Its timer was never
  // started, so no thread is running during the swap.
  controleur = std::make_unique<ControleurEquipe>(*base, serveur, o);
  ASSERT_TRUE(controleur->demarrerServeur(47820).ok());
  // Le poste écrit « x » ; un collaborateur l'a modifié aussi, plus tard dans la file.
  ASSERT_TRUE(base->enregistrerFiche(kTable, Json{{"id", "x"}, {"client", "poste"}}, "proprietaire").ok());
  serveur.preparer(Json::array({upsert("op-a", "a", "A"), upsert("op-b", "b", "B"), upsert("op-x", "x", "collab"),
                                upsert("op-c", "c", "C"), upsert("op-d", "d", "D")}));

  // One transaction of two writes a and b, leaving x, c and d. The workstation's own write of x is
  // due for a push as well, but op-x is still waiting, so x is held out of the delta.
  BilanCycle b = controleur->executerCycle();
  EXPECT_EQ(b.ecrites, 2u);
  EXPECT_EQ(b.enAttente, 3u);
  EXPECT_TRUE(b.pousse);
  ASSERT_EQ(serveur.deltas.size(), 1u);
  EXPECT_EQ(idsPousses(serveur.deltas.back()), (std::vector<std::string>{"a", "b"}));

  // The second transaction writes x and c. The held-back x now leaves with the collaborator's
  // value. The ids are sorted because this check concerns which records leave, not their order.
  b = controleur->executerCycle();
  EXPECT_EQ(b.ecrites, 2u);
  EXPECT_EQ(b.enAttente, 1u);
  ASSERT_EQ(serveur.deltas.size(), 2u);
  auto ids = idsPousses(serveur.deltas.back());
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(ids, (std::vector<std::string>{"c", "x"}));
  EXPECT_EQ(fiche("x")["client"], "collab");

  b = controleur->executerCycle();
  EXPECT_EQ(b.ecrites, 1u);
  EXPECT_EQ(b.enAttente, 0u);
  EXPECT_EQ(idsPousses(serveur.deltas.back()), (std::vector<std::string>{"d"}));
  // Tout écrit une fois, dans l'ordre, au nom du collaborateur.
  std::vector<std::string> cibles;
  for (const auto& e : journal())
    if (e.utilisateur == "awa.n") cibles.push_back(e.cible);
  EXPECT_EQ(cibles, (std::vector<std::string>{std::string(kTable) + ":a", std::string(kTable) + ":b",
                                              std::string(kTable) + ":x", std::string(kTable) + ":c",
                                              std::string(kTable) + ":d"}));
  // Plus rien : aucune poussée.
  b = controleur->executerCycle();
  EXPECT_FALSE(b.pousse);
  // Three deltas for five changes: two, two and one, with none for the idle cycle.
  EXPECT_EQ(serveur.deltas.size(), 3u);
}

TEST_F(ControleurTest, InstantaneDeLaBase) {
  ASSERT_TRUE(base->enregistrerFiche(kTable, Json{{"id", "r1"}, {"client", "Réel"}}, "proprietaire").ok());
  ASSERT_TRUE(base->enregistrerFiche(kTable, Json{{"id", "f1"}, {"client", "Formation"}}, "proprietaire", true).ok());
  // This test never saves k1, yet deleting it still leaves the tombstone counted at the end.
  ASSERT_TRUE(base->supprimerFiches("caisse_menuiserie", {"k1"}, "proprietaire").ok());
  ASSERT_TRUE(base->poser(kTableComptes, Json{{"id", "c1"}, {"identifiant", "awa.n"}, {"pin_hash_hex", "bb"}}).ok());
  const Json invitation{{"code", "123456"}, {"collaborateur_id", "c1"}, {"cree_le", "2026-11-29T10:00:00.000Z"},
                        {"expire_le", "2026-11-29T10:15:00.000Z"}, {"statut", "active"}};
  ASSERT_TRUE(base->poser(kTableMeta, Json{{"cle", kCleInvitations}, {"valeur", Json::array({invitation})}}).ok());

  auto texte = construireSnapshot(*base, {"KORVAN Tavelor", "1.0.1", "com.korvan.tavelor"});
  ASSERT_TRUE(texte.ok()) << texte.message();
  const Json s = *lireJson(texte.valeur());
  EXPECT_EQ(s["app_nom"], "KORVAN Tavelor");
  EXPECT_EQ(s["identifiant_paquet"], "com.korvan.tavelor");
  EXPECT_TRUE(s["structure"].is_object());
  EXPECT_FALSE(s["structure"].empty());
  EXPECT_EQ(s["comptes"][0]["pin_hash_hex"], "bb") << "le serveur vérifie les connexions avec les empreintes";
  // The ISO expiry is converted to epoch milliseconds: 15 * 60 * 1000 = 900000 ms after the
  // creation time, which equals kT0.
  EXPECT_EQ(s["invitations"][0]["expire_le_ms"], essai::kT0 + 15 * 60 * 1000);
  // All five tables appear although only one of them has a record to serve. In that one, f1 is
  // left out because it was saved as a training record.
  ASSERT_EQ(s["tables"].size(), 5u);
  ASSERT_EQ(s["tables"][kTable].size(), 1u);
  EXPECT_EQ(s["tables"][kTable][0]["id"], "r1");
  EXPECT_EQ(s["tombstones"].size(), 1u);
}

TEST_F(ControleurTest, UnDeclenchementPendantUnCycleDonneExactementUneReprise) {
  // Set before the timer thread exists, so no lock is needed here.
  serveur.bloquer_premier = true;
  controleur->lancerMinuteur();
  controleur->declencher();
  {
    std::unique_lock l(serveur.m);
    // Wait until the first cycle is really inside its pull. Triggers sent earlier could merge with
    // the first one, and the count would then be 1 instead of 2.
    serveur.cv.wait(l, [&] { return serveur.dans_tirage; });
  }
  // Five triggers during one cycle set the same flag, so they ask for a single further cycle: 1 +
  // 1 = 2.
  for (int i = 0; i < 5; ++i) controleur->declencher();
  {
    std::lock_guard l(serveur.m);
    serveur.libere = true;
  }
  serveur.cv.notify_all();
  controleur->attendreRepos();
  EXPECT_EQ(controleur->cyclesExecutes(), 2u);
  // Un déclenchement au repos est servi lui aussi, jamais perdu.
  controleur->declencher();
  controleur->attendreRepos();
  EXPECT_EQ(controleur->cyclesExecutes(), 3u);
}

// Toute écriture validée de la base lance un cycle, d'où qu'elle vienne ; une écriture sans
// effet n'en lance pas, ni celles du cycle lui-même (il pousse déjà l'instantané qui les porte).
TEST_F(ControleurTest, UneEcritureValideeDeLaBaseLanceUnCycleSaufCellesDuCycle) {
  controleur->lancerMinuteur();
  controleur->attendreRepos();
  // Starting the timer does not run a cycle by itself; the first one needs a trigger or the end of
  // the period, which is 24 hours here.
  EXPECT_EQ(controleur->cyclesExecutes(), 0u);

  ASSERT_TRUE(base->enregistrerFiche(kTable, Json{{"id", "r1"}, {"op_uuid", "op-local"}}, "proprietaire").ok());
  // Waiting for rest after each write keeps the count exact; two writes in a row could be served
  // by a single cycle.
  controleur->attendreRepos();
  EXPECT_EQ(controleur->cyclesExecutes(), 1u);
  ASSERT_TRUE(base->poser(kTableParametres, Json{{"cle", "devise"}, {"valeur", "FCFA"}}).ok());
  controleur->attendreRepos();
  EXPECT_EQ(controleur->cyclesExecutes(), 2u);
  // The same op_uuid as the first write, so nothing is stored, and the next write fails on an
  // unknown table. Neither commits a change, so the count stays at 2.
  ASSERT_TRUE(base->enregistrerFiche(kTable, Json{{"id", "r1"}, {"op_uuid", "op-local"}}, "proprietaire").ok());
  EXPECT_FALSE(base->enregistrerFiche("table_inconnue", Json{{"id", "x"}}, "proprietaire").ok());
  controleur->attendreRepos();
  EXPECT_EQ(controleur->cyclesExecutes(), 2u);

  serveur.preparer(Json::array({upsert("op1", "r2", "Mabiala"), suppression("op2", "r1")}));
  controleur->declencher();
  controleur->attendreRepos();
  // The explicit trigger accounts for this cycle. If the two writes it makes also triggered one,
  // the count would reach 4.
  EXPECT_EQ(controleur->cyclesExecutes(), 3u);
  EXPECT_EQ(fiche("r2")["client"], "Mabiala");
}

// The trigger is still consumed while the server is stopped, otherwise attendreRepos would not
// return, but no cycle is run or counted.
TEST_F(ControleurTest, ServeurArreteAucunCycle) {
  serveur.arreter();
  controleur->lancerMinuteur();
  controleur->declencher();
  controleur->attendreRepos();
  EXPECT_EQ(controleur->cyclesExecutes(), 0u);
}

}  // namespace
}  // namespace korvan
