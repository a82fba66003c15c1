/*
 * Tests the account session end to end against a real SQLite database: owner creation, locking and
 * unlocking, rights by role, and saving the structure. Each test runs on the BaseComptes fixture,
 * which supplies the session, the store beneath it and the helpers that place accounts, restart,
 * and read tables and the journal back. A typical test calls the session, then checks both the
 * returned result and what reached the tables, since a refusal must leave neither data nor journal
 * entries behind. Panne makes a chosen write fail, to show that grouped writes are undone
 * together.
 */
#include "core/accounts/session.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <stdexcept>
#include <thread>
#include <vector>

#include "core/commun/plateforme/systeme.h"
#include "core/accounts/essai_comptes.h"
#include "core/store/journal.h"

namespace korvan {
namespace {

using essai::BaseComptes;
using essai::kPinEssai;

// A request as it stands after the first step of the assistant: organisation name and signatory
// are empty, so tests using it also exercise the fallback values. The PIN begins with 0, which
// would be lost if it were ever handled as a number.
DemandeProprietaire demandeEtape1(std::string identifiant = "proprietaire", std::string pin = "013579") {
  DemandeProprietaire d;
  d.identifiant = std::move(identifiant);
  d.pin = std::move(pin);
  // Positional values, in the order of ChampsAssistant: organisation, country code, city,
  // signatory name, signatory function.
  d.champs = {"", "CG", "Brazzaville", "", "Le Directeur"};
  return d;
}

using SessionTest = BaseComptes;

// Pose sur le fichier de la base, par une connexion à part, un déclencheur qui fait échouer
// une écriture au milieu d'une transaction ; retiré à la destruction.
class Panne {
 public:
  // The text in evenement is pasted into the CREATE TRIGGER statement, so it has to be a full
  // clause such as "BEFORE INSERT ON comptes". The trigger is not TEMP: it is stored in the
  // database file, which is why the session's own connection runs into it.
  Panne(const std::filesystem::path& dossier, const std::string& evenement) {
    if (sqlite3_open_v2(systeme::cheminUtf8(dossier / kNomFichierBase).c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
      throw std::runtime_error("ouverture brute impossible");
    // Waits up to 5000 ms for a lock held by the session's connection instead of failing at once
    // with a busy error.
    sqlite3_busy_timeout(db_, 5000);
    // ABORT undoes only the statement that fired the trigger and leaves the surrounding
    // transaction open. Earlier writes of that transaction therefore disappear only if the tested
    // code rolls them back itself.
    executer("CREATE TRIGGER panne " + evenement + " BEGIN SELECT RAISE(ABORT, 'panne simulée'); END");
  }
  // The trigger would outlive this connection, so it is dropped explicitly before closing. Its
  // name is fixed: a second Panne on the same database can be created only once the first is gone.
  ~Panne() {
    sqlite3_exec(db_, "DROP TRIGGER panne", nullptr, nullptr, nullptr);
    sqlite3_close_v2(db_);
  }
  // The object owns the SQLite handle and the trigger; a copy would drop and close both a second
  // time.
  Panne(const Panne&) = delete;
  Panne& operator=(const Panne&) = delete;

 private:
  // The error text is read straight after the failing call, because the next call on the same
  // connection may replace it.
  void executer(const std::string& sql) {
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
      throw std::runtime_error(sqlite3_errmsg(db_));
  }
  sqlite3* db_ = nullptr;
};

// With no account the session is neither open nor locked: verrouille stays false, yet every right
// is off and the refusal says there is no session, not that it is locked.
TEST_F(SessionTest, SansCompteAucuneSession) {
  const auto e = session->etat();
  EXPECT_FALSE(e.compte.has_value());
  EXPECT_FALSE(e.verrouille);
  EXPECT_EQ(e.droits, DroitsRole{});
  // Comparing the exact text also pins the member order and the null for a missing account, which
  // comparing fields one by one would not.
  EXPECT_EQ(ecrireJson(e.versJson()),
            R"({"compte":null,"verrouille":false,"raison":"","droits":{"peutEcrire":false,"peutSupprimer":false,)"
            R"("peutGererEquipe":false,"peutGererParametres":false,"peutVoirAudit":false}})");
  EXPECT_EQ(session->autoriser(Droit::Ecrire).message(), message::kSansSession);
  EXPECT_EQ(session->exigerOuverte().message(), message::kSansSession);
}

// Follows one creation through all its effects: the returned account, the stored row, the
// structure, the journal entry, and a session that is open at once without a separate unlock.
TEST_F(SessionTest, CreationDuProprietaire) {
  // The spaces must go while the capitals stay, and "000123" must be hashed as six characters, not
  // as the number 123.
  DemandeProprietaire d = demandeEtape1("  Jean.MABIALA  ", "000123");
  // All the fields but the last are padded to show trimming; the empty function must end up as "Le
  // Responsable".
  d.champs = {" Menuiserie Moukoko ", "SN", " Dakar ", "  Jean Mabiala ", ""};
  auto r = session->creerProprietaire(d);
  ASSERT_TRUE(r.ok()) << r.message();

  const Compte& c = r->compte;
  EXPECT_EQ(c.identifiant, "Jean.MABIALA");  // rogné, casse conservée
  EXPECT_EQ(c.nom_affiche, "Jean.MABIALA");
  EXPECT_EQ(c.nom_complet, "Jean Mabiala");
  EXPECT_EQ(c.role, "proprietaire");
  EXPECT_TRUE(c.actif);
  EXPECT_EQ(c.cree_le, "2026-11-29T10:00:00.000Z");
  // 36 is the length of a hyphenated UUID: 32 hex digits and 4 hyphens.
  EXPECT_EQ(c.id.size(), 36u);
  // 32 hex characters, that is, 16 bytes of salt.
  EXPECT_EQ(c.sel_hex.size(), 32u);
  // Deriving again from the same PIN and the stored salt must give the same digest; unlocking
  // depends on this.
  EXPECT_EQ(c.pin_hash_hex, deriverEmpreinte("000123", c.sel_hex).valeur());
  EXPECT_FALSE(c.mot_de_passe_hash_hex.has_value());
  EXPECT_FALSE(c.premier_acces.has_value());

  // Stocké tel quel.
  const Json comptes = tout(kTableComptes);
  ASSERT_EQ(comptes.size(), 1u);
  EXPECT_EQ(comptes[0], c.versJson());
  auto structure = session->lireStructure();
  ASSERT_TRUE(structure.ok());
  EXPECT_TRUE(structure->enregistree);
  EXPECT_EQ(structure->structure["nomOrganisme"], "Menuiserie Moukoko");
  EXPECT_EQ(structure->structure["villeSignature"], "Dakar");
  EXPECT_EQ(structure->structure["signataireFonction"], "Le Responsable");
  EXPECT_EQ(structure->structure["mentionsDroite"], "Sénégal\nDevise : FCFA (XOF)");

  // Account and structure are created together but leave a single journal entry, with the trimmed
  // organisation name as its details.
  const auto j = journal();
  ASSERT_EQ(j.size(), 1u);
  EXPECT_EQ(j[0].utilisateur, "Jean.MABIALA");
  EXPECT_EQ(j[0].action, "INITIALISATION");
  EXPECT_EQ(j[0].cible, "appareil_maitre");
  EXPECT_EQ(j[0].details, "Menuiserie Moukoko");

  const auto e = session->etat();
  ASSERT_TRUE(e.compte.has_value());
  EXPECT_EQ(e.compte->id, c.id);
  EXPECT_FALSE(e.verrouille);
  EXPECT_EQ(e.raison, "");
  EXPECT_EQ(e.droits, droitsDuRole("proprietaire"));
  // On success autoriser returns the identifier of the open account, not just a yes.
  EXPECT_EQ(session->autoriser(Droit::GererEquipe).valeur(), "Jean.MABIALA");
}

// The full name falls back to the identifier when no signatory is given, whereas the city and
// function come from the values already in the request.
TEST_F(SessionTest, NomCompletEtStructureParDefautDepuisLEtape1) {
  auto r = session->creerProprietaire(demandeEtape1("Patron"));
  ASSERT_TRUE(r.ok()) << r.message();
  EXPECT_EQ(r->compte.nom_complet, "Patron");  // signataire vide : l'identifiant
  EXPECT_EQ(r->structure["nomOrganisme"], "Mon Entreprise");
  EXPECT_EQ(r->structure["villeSignature"], "Brazzaville");
  EXPECT_EQ(r->structure["signataireFonction"], "Le Directeur");
  EXPECT_EQ(journal().at(0).details, "Mon Entreprise");
}

// Covers the input checks and their order. Blank identifiers are refused after trimming, but the
// PIN is not trimmed: " 123456" fails although it holds six digits. Lengths 0, 5 and 7 frame the
// single accepted length of 6.
TEST_F(SessionTest, CreationRefuseeNEcritRien) {
  struct Cas {
    std::string identifiant;
    std::string pin;
    std::string_view message;
  };
  const std::vector<Cas> cas{
      {"", "123456", message::kIdentifiantProprietaireVide},
      {"  \t ", "123456", message::kIdentifiantProprietaireVide},
      {"", "12", message::kIdentifiantProprietaireVide},  // l'identifiant d'abord
      {"patron", "", message::kPinCreationInvalide},
      {"patron", "12345", message::kPinCreationInvalide},
      {"patron", "1234567", message::kPinCreationInvalide},
      {"patron", "12a456", message::kPinCreationInvalide},
      {"patron", " 123456", message::kPinCreationInvalide},
  };
  for (const auto& c : cas) {
    auto r = session->creerProprietaire(demandeEtape1(c.identifiant, c.pin));
    ASSERT_FALSE(r.ok()) << c.identifiant << "/" << c.pin;
    EXPECT_EQ(r.message(), c.message);
  }
  // Checked once after all the refusals, so a stray write by any of them would show here.
  EXPECT_TRUE(tout(kTableComptes).empty());
  EXPECT_TRUE(tout(kTableParametres).empty());
  EXPECT_TRUE(journal().empty());
  EXPECT_FALSE(session->etat().compte.has_value());
}

// Two threads race to create the owner. Exactly one may win and the other must get the ordinary
// "already exists" refusal, so checking for an owner and inserting one have to behave as a single
// step.
TEST_F(SessionTest, UnSeulProprietaireMemeEnConcurrence) {
  std::vector<Resultat<CreationProprietaire>> resultats;
  resultats.reserve(2);
  // Both slots are filled before the threads start. Each thread then assigns only its own element
  // and the vector is not resized, so the test adds no data race of its own.
  for (int i = 0; i < 2; ++i) resultats.emplace_back(erreur(CodeErreur::Interne, "non lancé"));
  std::thread a([&] { resultats[0] = session->creerProprietaire(demandeEtape1("alpha")); });
  std::thread b([&] { resultats[1] = session->creerProprietaire(demandeEtape1("beta")); });
  a.join();
  b.join();
  const int reussis = int(resultats[0].ok()) + int(resultats[1].ok());
  EXPECT_EQ(reussis, 1);
  for (const auto& r : resultats) {
    if (!r.ok()) {
      EXPECT_EQ(r.message(), message::kProprietaireExiste);
    }
  }
  // One account and one journal entry: the losing thread left nothing behind in either place.
  EXPECT_EQ(tout(kTableComptes).size(), 1u);
  EXPECT_EQ(journal().size(), 1u);

  // The same refusal must hold later, with no race involved and a different identifier.
  auto encore = session->creerProprietaire(demandeEtape1("gamma"));
  EXPECT_EQ(encore.message(), message::kProprietaireExiste);
  EXPECT_EQ(tout(kTableComptes).size(), 1u);
}

// "b-2" is placed first but "a-1" is selected, which shows that the choice follows the id and not
// the order of insertion. The account shown on the lock screen may be a revoked one.
TEST_F(SessionTest, AuDemarrageLePremierCompteParIdEstVerrouille) {
  poserCompte("b-2", "bob", "gestionnaire");
  poserCompte("a-1", "awa", "lecteur", false);  // même révoqué
  redemarrer();
  const auto e = session->etat();
  ASSERT_TRUE(e.compte.has_value());
  EXPECT_EQ(e.compte->id, "a-1");
  EXPECT_TRUE(e.verrouille);
  EXPECT_EQ(e.raison, message::kRaisonDemarrage);
  EXPECT_EQ(session->autoriser(Droit::Ecrire).message(), message::kSessionVerrouillee);

  auto comptes = session->comptes();
  ASSERT_TRUE(comptes.ok());
  ASSERT_EQ(comptes->size(), 2u);
  EXPECT_EQ(comptes->at(0).id, "a-1");
  EXPECT_EQ(comptes->at(1).id, "b-2");
}

// Runs through the refusals one after another on the same session. As no case may alter the state,
// each starts from the same locked session as the first.
TEST_F(SessionTest, DeverrouillageRefuseLaissantLaSessionVerrouillee) {
  poserCompte("1", "Patron", "proprietaire");
  poserCompte("2", "awa", "operateur", false);
  redemarrer();
  struct Cas {
    std::string identifiant;
    std::string pin;
    std::string_view message;
  };
  // The cases also fix which check wins: an empty identifier is reported even with a good PIN, and
  // a revoked account is reported whether the PIN is wrong ("000000") or right ("246810").
  const std::vector<Cas> cas{
      {"", "246810", message::kIdentifiantVide},
      {"   ", "246810", message::kIdentifiantVide},
      {"patron", "", message::kPinDeverrouillageInvalide},
      {"patron", "24681", message::kPinDeverrouillageInvalide},
      {"patron", "2468100", message::kPinDeverrouillageInvalide},
      {"inconnu", "246810", message::kIdentifiantIntrouvable},
      {"awa", "000000", message::kCompteRevoque},  // révoqué : le PIN n'est pas vérifié
      {"AWA", "246810", message::kCompteRevoque},
      {"patron", "246811", message::kPinIncorrect},
  };
  for (const auto& c : cas) {
    auto r = session->deverrouiller(c.identifiant, c.pin);
    ASSERT_FALSE(r.ok()) << c.identifiant << "/" << c.pin;
    EXPECT_EQ(r.message(), c.message) << c.identifiant << "/" << c.pin;
    const auto e = session->etat();
    EXPECT_TRUE(e.verrouille);
    // A failed attempt replaces neither the reason for the lock nor the account shown, even when
    // the identifier typed belongs to another account.
    EXPECT_EQ(e.raison, message::kRaisonDemarrage);
    EXPECT_EQ(e.compte->id, "1");
  }
  EXPECT_TRUE(journal().empty());
}

// The session locks on account 1 but is opened by account 2: unlocking may switch accounts, and
// rights and journal author then follow the new one.
TEST_F(SessionTest, DeverrouillageSansEgardALaCasseEtParNImporteQuelCompteActif) {
  poserCompte("1", "Patron", "proprietaire");
  poserCompte("2", "awa", "gestionnaire");
  redemarrer();

  auto r = session->deverrouiller("  AWA ", kPinEssai);
  ASSERT_TRUE(r.ok()) << r.message();
  EXPECT_EQ(r->compte->id, "2");
  EXPECT_FALSE(r->verrouille);
  EXPECT_EQ(r->raison, "");
  EXPECT_EQ(r->droits, droitsDuRole("gestionnaire"));
  // The same role is granted one right and refused another, so the rights really come from the
  // account that unlocked.
  EXPECT_EQ(session->autoriser(Droit::Supprimer).valeur(), "awa");
  EXPECT_EQ(session->autoriser(Droit::GererParametres).message(), message::kRefusParametres);

  // Locked again so that the second unlock, by the owner, also starts from a locked session.
  session->verrouiller(MotifVerrouillage::Manuel);
  r = session->deverrouiller("pAtRoN", kPinEssai);
  ASSERT_TRUE(r.ok()) << r.message();
  EXPECT_EQ(r->compte->identifiant, "Patron");
  EXPECT_EQ(session->autoriser(Droit::GererParametres).valeur(), "Patron");
  EXPECT_TRUE(journal().empty());  // ni verrouillage ni déverrouillage ne journalisent
}

// Each identifier is typed in another case than the stored one, and lowering ASCII letters alone
// would match none of them. In the last case the capital sigma must match both the inner and the
// final lowercase form; the fourth also has spaces to trim.
TEST_F(SessionTest, AccentsEtCasseDansLIdentifiant) {
  // Casse Unicode complète, comme le navigateur et le serveur du réseau local : digramme,
  // arménien, pleine chasse et sigma final compris.
  const struct {
    const char* id;
    const char* stocke;
    const char* saisi;
  } cas[] = {{"1", "Élodie", "ÉLODIE"},
             {"2", "ǄAN", "ǆan"},
             {"3", "ԱՐԱ", "արա"},
             {"4", "ＡＢ", " ａｂ "},
             {"5", "ΟΔΥΣΣΕΥΣ", "οδυσσευς"}};
  // All five accounts exist before the first unlock, so each lookup has to pick the right one
  // among the others, which the id check confirms.
  for (const auto& c : cas) poserCompte(c.id, c.stocke, "operateur");
  redemarrer();
  for (const auto& c : cas) {
    auto r = session->deverrouiller(c.saisi, kPinEssai);
    ASSERT_TRUE(r.ok()) << c.saisi << " : " << r.message();
    EXPECT_EQ(r->compte->id, c.id) << c.saisi;
    // The account keeps its stored spelling; what the user typed is used for matching only.
    EXPECT_EQ(r->compte->identifiant, c.stocke);
  }
}

// Each motive has its own reason text, but the effect is the same: the account stays known while
// every action is refused until the PIN is given.
TEST_F(SessionTest, VerrouillageGardeLeCompteEtPoseLaRaison) {
  ASSERT_TRUE(session->creerProprietaire(demandeEtape1()).ok());
  const std::vector<std::pair<MotifVerrouillage, std::string_view>> cas{
      {MotifVerrouillage::Manuel, message::kRaisonManuelle},
      {MotifVerrouillage::Inactivite, message::kRaisonInactivite},
      {MotifVerrouillage::ArrierePlan, message::kRaisonArrierePlan},
      {MotifVerrouillage::Demarrage, message::kRaisonDemarrage},
  };
  for (const auto& [motif, raison] : cas) {
    const auto e = session->verrouiller(motif);
    EXPECT_TRUE(e.verrouille);
    EXPECT_EQ(e.raison, raison);
    ASSERT_TRUE(e.compte.has_value());
    EXPECT_EQ(e.compte->identifiant, "proprietaire");
    EXPECT_EQ(session->autoriser(Droit::Ecrire).message(), message::kSessionVerrouillee);
    EXPECT_EQ(session->exigerOuverte().message(), message::kSessionVerrouillee);
    // Reopens the session so that the next motive is tested from an unlocked state and not on top
    // of the previous lock.
    ASSERT_TRUE(session->deverrouiller("proprietaire", "013579").ok());
  }
}

// Without an account there is nothing to unlock with, so locking must not leave the session in a
// locked state.
TEST_F(SessionTest, VerrouillerSansCompteNeChangeRien) {
  const auto e = session->verrouiller(MotifVerrouillage::Manuel);
  EXPECT_FALSE(e.compte.has_value());
  EXPECT_FALSE(e.verrouille);
  EXPECT_EQ(e.raison, "");
}

// Checks the full table of roles and rights through the session. "chef" is not a known role and
// gets no right at all, though its account can still be unlocked.
TEST_F(SessionTest, DroitsParRole) {
  struct Cas {
    std::string role;
    std::vector<bool> accordes;  // Ecrire, Supprimer, GererEquipe, GererParametres, VoirAudit
  };
  const std::vector<Cas> cas{
      {"proprietaire", {true, true, true, true, true}},
      {"gestionnaire", {true, true, false, false, true}},
      {"operateur", {true, false, false, false, false}},
      {"lecteur", {false, false, false, false, false}},
      {"chef", {false, false, false, false, false}},
  };
  // Same order as the booleans in Cas::accordes, since both are read with the same index.
  const std::vector<Droit> droits{Droit::Ecrire, Droit::Supprimer, Droit::GererEquipe, Droit::GererParametres,
                                  Droit::VoirAudit};
  int n = 0;
  for (const auto& c : cas) {
    const std::string identifiant = "compte" + std::to_string(n);
    poserCompte("id-" + std::to_string(n++), identifiant, c.role);
    // No restart and no lock between turns: unlocking finds an account that was just stored and
    // replaces the one already open.
    ASSERT_TRUE(session->deverrouiller(identifiant, kPinEssai).ok()) << c.role;
    // Ouverte pour tout rôle, même sans aucun droit.
    const auto ouverte = session->exigerOuverte();
    ASSERT_TRUE(ouverte.ok()) << c.role;
    EXPECT_EQ(ouverte->identifiant, identifiant);
    for (std::size_t i = 0; i < droits.size(); ++i) {
      const auto r = session->autoriser(droits[i]);
      EXPECT_EQ(r.ok(), c.accordes[i]) << c.role << " droit " << i;
      if (r.ok()) {
        EXPECT_EQ(r.valeur(), identifiant);
      } else {
        EXPECT_EQ(r.message(), messageRefus(droits[i]));
      }
    }
  }
}

// The revocation is written straight to the store, behind the session's back. It must count at the
// next unlock without a restart, so the account has to be read again rather than taken from
// memory.
TEST_F(SessionTest, CompteRevoqueNeDeverrouillePlus) {
  Compte awa = poserCompte("2", "awa", "operateur");
  redemarrer();
  ASSERT_TRUE(session->deverrouiller("awa", kPinEssai).ok());
  awa.actif = false;
  ASSERT_TRUE(base->poser(kTableComptes, awa.versJson()).ok());
  session->verrouiller(MotifVerrouillage::Inactivite);
  EXPECT_EQ(session->deverrouiller("awa", kPinEssai).message(), message::kCompteRevoque);
  EXPECT_TRUE(session->etat().verrouille);
}

// The returned structure is completed with the defaults, while the stored row keeps only the two
// members given. Writing the merged form back would freeze today's defaults in the database.
TEST_F(SessionTest, EnregistrerStructureJournaliseParLaSession) {
  ASSERT_TRUE(session->creerProprietaire(demandeEtape1("Patron")).ok());
  const Json s{{"nomOrganisme", "Atelier Neuf"}, {"villeSignature", "Pointe-Noire"}};
  auto r = session->enregistrerStructure(s);
  ASSERT_TRUE(r.ok()) << r.message();
  EXPECT_EQ((*r)["villeSignature"], "Pointe-Noire");
  EXPECT_EQ((*r)["signataireFonction"], "Le Responsable");  // fusionnée sur les défauts
  const auto j = journal();
  ASSERT_EQ(j.size(), 2u);
  // The author is taken from the open session; the caller passes only the structure.
  EXPECT_EQ(j[1].utilisateur, "Patron");
  EXPECT_EQ(j[1].action, "MAJ_PARAMETRES");
  EXPECT_EQ(j[1].cible, "structure");
  EXPECT_EQ(j[1].details, "Atelier Neuf");
  auto stockee = base->lireUn(kTableParametres, kCleStructure);
  ASSERT_TRUE(stockee.ok() && stockee.valeur());
  EXPECT_EQ((*stockee.valeur())["valeur"], s);  // stockée telle quelle
}

// Two different refusals in turn: the lock first, then, once open, a role that lacks the right to
// manage settings. Neither may touch the settings or the journal.
TEST_F(SessionTest, EnregistrerStructureRefuseeNEcritRien) {
  poserCompte("1", "Patron", "proprietaire");
  poserCompte("2", "gerant", "gestionnaire");
  redemarrer();
  const Json s{{"nomOrganisme", "Pirate"}};
  EXPECT_EQ(session->enregistrerStructure(s).message(), message::kSessionVerrouillee);
  ASSERT_TRUE(session->deverrouiller("gerant", kPinEssai).ok());
  EXPECT_EQ(session->enregistrerStructure(s).message(), message::kRefusParametres);
  EXPECT_TRUE(tout(kTableParametres).empty());
  EXPECT_TRUE(journal().empty());
}

// Une faute entre deux des trois écritures de la création (compte, structure, journal) n'en
// laisse aucune, et la session reste sans compte ; la création suivante aboutit.
TEST_F(SessionTest, CreationDuProprietaireToutOuRien) {
  // Each turn blocks a different table, so wherever the failing write falls in the order, the ones
  // before it must be rolled back.
  for (const char* evenement : {"BEFORE INSERT ON comptes", "BEFORE INSERT ON parametres", "BEFORE INSERT ON journal"}) {
    SCOPED_TRACE(evenement);
    {
      // The inner block ends the fault before the next turn, which creates a trigger of the same
      // name, and before the final creation, which must succeed.
      Panne panne(dossier.chemin(), evenement);
      auto r = session->creerProprietaire(demandeEtape1("Patron"));
      ASSERT_FALSE(r.ok());
      EXPECT_EQ(r.err().code, CodeErreur::Interne);
      // The message must carry both the cause raised by SQLite and the assurance that nothing was
      // saved.
      EXPECT_NE(r.message().find("panne simulée"), std::string::npos) << r.message();
      EXPECT_NE(r.message().find("Aucune modification n'a été enregistrée."), std::string::npos) << r.message();
    }
    EXPECT_TRUE(tout(kTableComptes).empty());
    EXPECT_TRUE(tout(kTableParametres).empty());
    EXPECT_TRUE(journal().empty());
    EXPECT_FALSE(session->etat().compte.has_value());
    EXPECT_EQ(session->autoriser(Droit::Ecrire).message(), message::kSansSession);
  }
  // Success after three failures shows that no open transaction and no half-created owner remains
  // to block a new attempt.
  auto r = session->creerProprietaire(demandeEtape1("Patron"));
  ASSERT_TRUE(r.ok()) << r.message();
  EXPECT_EQ(tout(kTableComptes).size(), 1u);
  EXPECT_EQ(journal().size(), 1u);
  EXPECT_TRUE(base->verifierJournal()->intact);
}

// La structure et son entrée "MAJ_PARAMETRES" vont ensemble : l'une refusée, l'autre n'est pas
// écrite et la structure d'avant reste.
TEST_F(SessionTest, EnregistrerStructureToutOuRien) {
  ASSERT_TRUE(session->creerProprietaire(demandeEtape1("Patron")).ok());
  // Snapshot of the structure written at creation; after each fault the row must still equal it.
  const Json avant = base->lireUn(kTableParametres, kCleStructure)->value();
  // The row already exists from the creation, so the save must reach the table as an UPDATE for
  // the first trigger to fire. INSERT OR REPLACE would not fire it.
  for (const char* evenement : {"BEFORE UPDATE ON parametres", "BEFORE INSERT ON journal"}) {
    SCOPED_TRACE(evenement);
    {
      Panne panne(dossier.chemin(), evenement);
      auto r = session->enregistrerStructure(Json{{"nomOrganisme", "Atelier Neuf"}});
      ASSERT_FALSE(r.ok());
      EXPECT_NE(r.message().find("panne simulée"), std::string::npos) << r.message();
    }
    EXPECT_EQ(base->lireUn(kTableParametres, kCleStructure)->value(), avant);
    // The single entry left is the one from the owner's creation.
    EXPECT_EQ(journal().size(), 1u);
  }
  ASSERT_TRUE(session->enregistrerStructure(Json{{"nomOrganisme", "Atelier Neuf"}}).ok());
  EXPECT_EQ(journal().size(), 2u);
}

}  // namespace
}  // namespace korvan
