/*
 * Exercises the team service end to end on a real database in a temporary folder, with a fixed
 * clock and scripted random draws, so codes, expiry times and messages can be compared exactly.
 * The fixture stores an owner account, unlocks a session as that owner and hands the same
 * database, session and clock to the service under test. Tests then act through the service and
 * check three traces of the action: the stored accounts, the invitation list kept in the meta
 * table, and the journal. Refusals and failures are checked by showing that these traces did not
 * move.
 */
#include "core/accounts/equipe.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "core/commun/plateforme/systeme.h"
#include "core/accounts/essai_comptes.h"
#include "core/store/journal.h"

namespace korvan {
namespace {

using essai::kPinEssai;
using essai::kT0;

class EquipeTest : public essai::BaseComptes {
 protected:
  void SetUp() override {
    // The base fixture already started a session, but on a database without accounts. The owner is
    // stored next and the session restarted, so the unlock below runs on a session started with
    // that account present.
    essai::BaseComptes::SetUp();
    poserCompte("p0", "Patron", std::string(role::kProprietaire));
    redemarrer();
    ASSERT_TRUE(session->deverrouiller("Patron", kPinEssai).ok());
    // The draw function looks at `tirages` on each call, so a test can set its values after SetUp.
    // Once the list is used up it returns 424242 every time.
    equipe = std::make_unique<Equipe>(*base, *session, horloge, [this] { return tirages.empty() ? 424242U : prochain(); });
  }

  std::uint32_t prochain() {
    // Takes the oldest value first. The list must not be empty, which the lambda in SetUp checks
    // before calling.
    const std::uint32_t v = tirages.front();
    tirages.erase(tirages.begin());
    return v;
  }

  Json invitationsStockees() { return base->lireListeMeta(kCleInvitations).valeur(); }

  // Déclencheur SQL qui fait échouer toute insertion dans `table`.
  void panneSur(const std::string& table) {
    // Opens a second connection to the same file, so the trigger is stored in the database and
    // also applies to the connection used by the service. It stays for the rest of the test. The
    // trigger name is fixed, so one call per test is the limit.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(systeme::cheminUtf8(dossier.chemin() / kNomFichierBase).c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    // Waits up to five seconds if the other connection holds a lock, instead of failing at once.
    sqlite3_busy_timeout(db, 5000);
    const std::string sql = "CREATE TRIGGER panne BEFORE INSERT ON " + table + " BEGIN SELECT RAISE(ABORT, 'panne simulée'); END";
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close_v2(db);
  }

  // A valid request whose name, identifier and phone carry stray spaces, and whose identifier is
  // in upper case. The creation test can then check the trimming and lower-casing.
  static DemandeCollaborateur demande() { return {"  Awa Ngoma ", " AWA.N ", "secret1", "135790", "operateur", " +242 06 123 45 67 "}; }

  std::vector<std::uint32_t> tirages;
  std::unique_ptr<Equipe> equipe;
};

TEST_F(EquipeTest, CreationDuCollaborateurEtDeSonInvitation) {
  // A draw of 7 must come out padded as 000007, in the message as well as in the link.
  tirages = {7};
  auto r = equipe->creerCollaborateur(demande(), "http://127.0.0.1:47820/");
  ASSERT_TRUE(r.ok()) << r.message();
  EXPECT_EQ(r->message, "Collaborateur créé (premier accès protégé). Invitation 000007 valable 15 minutes prête.");

  const Json comptes = tout(kTableComptes);
  ASSERT_EQ(comptes.size(), 2U);
  // Index 1 relies on the owner stored by SetUp coming first in the table.
  const Compte c = Compte::depuisJson(comptes[1]);
  EXPECT_EQ(c.identifiant, "awa.n");
  EXPECT_EQ(c.nom_affiche, "awa.n");
  EXPECT_EQ(c.nom_complet, "Awa Ngoma");
  EXPECT_EQ(c.role, "operateur");
  EXPECT_TRUE(c.actif);
  EXPECT_EQ(c.premier_acces, true);
  EXPECT_EQ(c.telephone_whatsapp, "+242 06 123 45 67");
  // PIN and password are both derived with the account's own salt, so recomputing them from the
  // clear values must give the stored hashes.
  EXPECT_EQ(c.pin_hash_hex, deriverEmpreinte("135790", c.sel_hex).valeur());
  EXPECT_EQ(c.mot_de_passe_hash_hex, deriverEmpreinte("secret1", c.sel_hex).valeur());
  // Ce que l'écran reçoit ne porte ni sel ni empreinte.
  EXPECT_FALSE(r->compte.contains("sel_hex"));
  EXPECT_FALSE(r->compte.contains("pin_hash_hex"));

  const Json invitations = invitationsStockees();
  ASSERT_EQ(invitations.size(), 1U);
  EXPECT_EQ(invitations[0], r->invitation);
  EXPECT_EQ(invitations[0]["collaborateur_id"], c.id);
  // The base address was passed with a final slash, and the link must still hold a single one
  // before the path.
  EXPECT_EQ(invitations[0]["lien_local"], "http://127.0.0.1:47820/rejoindre-equipe?invite=000007");
  EXPECT_EQ(invitations[0]["expire_le_ms"], kT0 + kDureeInvitationMs);

  const auto j = journal();
  ASSERT_FALSE(j.empty());
  EXPECT_EQ(j.back().utilisateur, "Patron");
  EXPECT_EQ(j.back().action, action::kAjoutCollaborateur);
  EXPECT_EQ(j.back().cible, "awa.n");
  EXPECT_EQ(j.back().details, "operateur");
}

TEST_F(EquipeTest, UnRefusNEcritRien) {
  // Starts from the valid request and changes one field, so each refusal can come from that field
  // alone.
  auto avec = [](auto modifier) {
    DemandeCollaborateur d = demande();
    modifier(d);
    return d;
  };
  const struct {
    const char* nom;
    DemandeCollaborateur d;
    std::string_view message;
  } cas[] = {
      {"nom vide", avec([](auto& d) { d.nomComplet = "   "; }), message::kCollaborateurIncomplet},
      {"identifiant vide", avec([](auto& d) { d.identifiant = ""; }), message::kCollaborateurIncomplet},
      {"mot de passe court", avec([](auto& d) { d.motDePasse = "12345"; }), message::kCollaborateurIncomplet},
      {"PIN de cinq chiffres", avec([](auto& d) { d.pin = "12345"; }), message::kCollaborateurIncomplet},
      {"PIN non numérique", avec([](auto& d) { d.pin = "12345a"; }), message::kCollaborateurIncomplet},
      {"rôle Propriétaire", avec([](auto& d) { d.role = "proprietaire"; }), message::kRoleCollaborateurInvalide},
      {"rôle inconnu", avec([](auto& d) { d.role = "admin"; }), message::kRoleCollaborateurInvalide},
      {"identifiant du Propriétaire, autre casse", avec([](auto& d) { d.identifiant = " PATRON "; }), message::kIdentifiantExiste},
  };
  // Counted after SetUp, so only entries added by the refusals, or by the lock and unlock below,
  // would change it.
  const auto journalAvant = journal().size();
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    auto r = equipe->creerCollaborateur(c.d, "http://127.0.0.1:47820");
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.message(), c.message);
  }
  // Session verrouillée, puis rôle sans le droit de gérer l'équipe.
  session->verrouiller(MotifVerrouillage::Manuel);
  EXPECT_EQ(equipe->creerCollaborateur(demande(), "http://x").message(), message::kSessionVerrouillee);
  poserCompte("g1", "gerant", std::string(role::kGestionnaire));
  ASSERT_TRUE(session->deverrouiller("gerant", kPinEssai).ok());
  EXPECT_EQ(equipe->creerCollaborateur(demande(), "http://x").message(), message::kRefusEquipe);
  EXPECT_EQ(equipe->validerCode("123456").message(), message::kRefusEquipe);
  EXPECT_EQ(equipe->definirActif("g1", false).message(), message::kRefusEquipe);

  // Two accounts are expected, the owner and the manager, both stored directly by the test and
  // neither by the service.
  EXPECT_EQ(tout(kTableComptes).size(), 2U);
  EXPECT_EQ(invitationsStockees(), Json::array());
  EXPECT_EQ(journal().size(), journalAvant);
}

TEST_F(EquipeTest, UnePanneApresLeCompteNeLaisseRien) {
  // The account goes to its own table and the invitation to meta. Blocking inserts into meta makes
  // the second write fail, and the account must then vanish with it, leaving only the owner.
  panneSur("meta");
  auto r = equipe->creerCollaborateur(demande(), "http://127.0.0.1:47820");
  ASSERT_FALSE(r.ok());
  EXPECT_NE(r.message().find("panne simulée"), std::string::npos) << r.message();
  EXPECT_EQ(tout(kTableComptes).size(), 1U);
  EXPECT_EQ(invitationsStockees(), Json::array());
}

TEST_F(EquipeTest, InvitationRevocationEtReactivation) {
  poserCompte("c1", "awa", std::string(role::kLecteur));
  const auto journalAvant = journal().size();
  tirages = {111111};
  auto inv = equipe->inviter("c1", "http://10.0.0.2:47820");
  ASSERT_TRUE(inv.ok()) << inv.message();
  EXPECT_EQ(inv->message, "Nouvelle invitation 15 minutes générée pour Nom de awa : code 111111.");
  // Issuing an invitation adds no journal entry, unlike revoking or reactivating.
  EXPECT_EQ(journal().size(), journalAvant);

  // Un code encore vivant n'est pas redonné.
  tirages = {111111, 222222};
  EXPECT_EQ(equipe->inviter("c1", "http://10.0.0.2:47820")->invitation["code"], "222222");

  auto r = equipe->definirActif("c1", false);
  ASSERT_TRUE(r.ok()) << r.message();
  EXPECT_EQ(r->message, "Accès de awa révoqué immédiatement.");
  EXPECT_EQ(r->compte["actif"], false);
  // Un second « Révoquer » (double clic, ligne périmée) ne défait rien et n'écrit rien.
  EXPECT_EQ(equipe->definirActif("c1", false)->compte["actif"], false);
  EXPECT_EQ(equipe->inviter("c1", "http://x").message(), message::kInvitationCompteRevoque);
  EXPECT_EQ(equipe->definirActif("c1", true)->message, "Compte awa réactivé.");

  const auto j = journal();
  // Three calls changed or confirmed the state, but only the first revocation and the reactivation
  // are journalled, hence two more entries.
  ASSERT_EQ(j.size(), journalAvant + 2);
  EXPECT_EQ(j[j.size() - 2].action, action::kRevocationCollab);
  EXPECT_EQ(j[j.size() - 2].details, "lecteur");
  EXPECT_EQ(j.back().action, action::kReactivationCollab);
  EXPECT_EQ(equipe->definirActif("p0", false).message(), message::kProprietaireIntouchable);
  EXPECT_EQ(equipe->definirActif("inconnu", false).message(), message::kCompteIntrouvable);
  EXPECT_EQ(equipe->inviter("p0", "http://x").message(), message::kCompteIntrouvable);
}

TEST_F(EquipeTest, VerificationDUnCodeALaMain) {
  poserCompte("c1", "awa", std::string(role::kOperateur));
  tirages = {123456};
  ASSERT_TRUE(equipe->inviter("c1", "http://x").ok());
  // Une invitation plus ancienne du même code (expirée depuis) est marquée aussi.
  Json liste = invitationsStockees();
  // Created 45 minutes before kT0, so it expired 30 minutes before it. It goes at the end because
  // the list runs from newest to oldest.
  Json ancienne = creerInvitation({"c1", "awa", "Nom de awa", ""}, "123456", "http://x", kT0 - 3 * kDureeInvitationMs);
  liste.push_back(ancienne);
  ASSERT_TRUE(base->poser(kTableMeta, Json{{"cle", kCleInvitations}, {"valeur", liste}}).ok());

  EXPECT_EQ(equipe->validerCode("12345").message(), message::kCodeInvitationInvalide);
  EXPECT_EQ(equipe->validerCode("654321").message(), message::kCodeIntrouvable);
  // One millisecond past the deadline is enough to be refused. The clock is then set back to one
  // second after kT0, and the same code must still be accepted, so the refusal did not use it up.
  horloge.avancer(kDureeInvitationMs + 1);
  EXPECT_EQ(equipe->validerCode("123456").message(), message::kInvitationExpiree);
  horloge.regler(kT0 + 1000);

  const auto journalAvant = journal().size();
  auto r = equipe->validerCode(" 123456 ");
  ASSERT_TRUE(r.ok()) << r.message();
  EXPECT_EQ(r->message, "Invitation 123456 vérifiée et validée pour Nom de awa (awa). Ce collaborateur peut se connecter.");
  for (const Json& inv : invitationsStockees()) EXPECT_EQ(inv["statut"], "consommee");
  const auto j = journal();
  ASSERT_EQ(j.size(), journalAvant + 1);
  // The entry is signed by the invited collaborator, not by the owner whose session is open.
  EXPECT_EQ(j.back().utilisateur, "awa");
  EXPECT_EQ(j.back().action, action::kInvitationValidee);
  EXPECT_EQ(j.back().cible, "123456");
  EXPECT_EQ(j.back().details, "15min_ok");
  // The used status wins although the 15 minutes have not run out.
  EXPECT_EQ(equipe->validerCode("123456").message(), message::kInvitationUtilisee);
}

}  // namespace
}  // namespace korvan
