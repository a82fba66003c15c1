// Algorithmes purs de l'état du serveur : snapshot et rejeu de la file, sessions vivantes,
// indicateurs, tirage, fichier d'état.
#include "host/lan/etat_wifi.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <set>

#include "core/commun/dossier_temporaire.h"

#include "host/lan/essai_wifi.h"

namespace korvan {
namespace {

// Serves as the "now" of these tests, in milliseconds since 1970. Each test builds its own
// EtatServeurWifi and passes kT to the functions that depend on time, so limits such as kT, kT + 1
// or kT - 300001 are exact and do not depend on the machine's clock.
constexpr std::uint64_t kT = 1'780'000'000'000;

// Two fields are enough for the replay test: `id` is the key used to match records, and `v` shows
// which write won.
Json fiche(const char* id, const char* valeur) { return Json{{"id", id}, {"v", valeur}}; }

// Each member is judged alone: one of the wrong type leaves the current value in place without
// blocking the others or the revision.
TEST(AppliquerSnapshot, MembresDeMauvaisTypeIgnores) {
  EtatServeurWifi e;
  // Every member here has a type other than the expected one. The null `app_version` counts as a
  // wrong type too, so it does not erase the default.
  appliquerSnapshot(e, Json{{"app_nom", 3}, {"app_version", nullptr}, {"identifiant_paquet", Json::array()},
                            {"structure", "x"}, {"comptes", Json::object()}, {"invitations", 1},
                            {"tables", Json::array()}, {"tombstones", "t"}});
  EXPECT_EQ(e.app_nom, "KORVAN");
  EXPECT_EQ(e.app_version, "1.2.0");
  EXPECT_EQ(e.identifiant_paquet, "com.korvan.app");
  EXPECT_EQ(e.structure, Json::object());
  EXPECT_EQ(e.tables, Json::object());
  EXPECT_EQ(e.revision, 1u);  // la révision croît quoi qu'il arrive
  // The snapshot itself may be something other than an object. There is then nothing to take from
  // it, yet the revision still moves from 1 to 2.
  appliquerSnapshot(e, Json::array());
  EXPECT_EQ(e.revision, 2u);

  // The same members with the right types are now taken. Only the container is checked for
  // `tombstones`: its element, the bare number 1, is kept as it is.
  appliquerSnapshot(e, Json{{"app_nom", "A"}, {"app_version", "9"}, {"identifiant_paquet", "p"},
                            {"structure", {{"nomOrganisme", "S"}}}, {"tables", {{"t", Json::array()}}},
                            {"tombstones", Json::array({1})}});
  EXPECT_EQ(e.app_nom, "A");
  EXPECT_EQ(e.app_version, "9");
  EXPECT_EQ(e.identifiant_paquet, "p");
  EXPECT_EQ(e.structure["nomOrganisme"], "S");
  EXPECT_EQ(e.tombstones, Json::array({1}));
  // Sans `tables`, le miroir précédent reste.
  appliquerSnapshot(e, Json{{"app_nom", "B"}});
  EXPECT_EQ(e.tables, (Json{{"t", Json::array()}}));
}

// Changes accepted from phones but not yet pulled must survive a snapshot from the desktop, which
// cannot contain them yet. The queue is therefore applied in order on top of the new tables.
TEST(AppliquerSnapshot, RejeuDeLaFile) {
  EtatServeurWifi e;
  // Operations 1 to 4 are valid: replace, create a table, delete, replace. Operations 5 to 7
  // target an empty name, a name that is not text, and a table that is not an array, so they must
  // change nothing. Operations 8 and 9 carry records without an `id`.
  e.mutations = Json::array({
      {{"op_uuid", "1"}, {"type", "upsert"}, {"table", "commandes"}, {"record", fiche("a", "collab")}},
      {{"op_uuid", "2"}, {"type", "upsert"}, {"table", "neuve"}, {"record", fiche("n", "1")}},
      {{"op_uuid", "3"}, {"type", "delete"}, {"table", "commandes"}, {"id", "b"}},
      {{"op_uuid", "4"}, {"type", "upsert"}, {"table", "stocks"}, {"record", fiche("s", "2")}},
      {{"op_uuid", "5"}, {"type", "upsert"}, {"table", ""}, {"record", fiche("x", "ignorée")}},
      {{"op_uuid", "6"}, {"type", "upsert"}, {"table", 7}, {"record", fiche("x", "ignorée")}},
      {{"op_uuid", "7"}, {"type", "upsert"}, {"table", "texte"}, {"record", fiche("x", "ignorée")}},
      {{"op_uuid", "8"}, {"type", "upsert"}, {"table", "sansid"}, {"record", {{"v", "1"}}}},
      {{"op_uuid", "9"}, {"type", "upsert"}, {"table", "sansid"}, {"record", {{"v", "2"}}}},
  });
  // `commandes` deliberately holds `b` twice, so that a delete stopping at the first match would
  // be noticed.
  appliquerSnapshot(e, Json{{"tables",
                             {{"commandes", Json::array({fiche("a", "bureau"), fiche("b", "1"), fiche("c", "1"),
                                                         fiche("b", "2")})},
                              {"stocks", Json::array({fiche("s", "ancien")})},
                              {"texte", "pas un tableau"}}}});
  // From a, b, c, b, the single delete takes both `b` and leaves a and c. `a` carries the queued
  // value "collab", not the "bureau" that the snapshot brought.
  EXPECT_EQ(e.tables["commandes"], Json::array({fiche("a", "collab"), fiche("c", "1")}));
  // The snapshot has no table `neuve`; the queued upsert creates it.
  EXPECT_EQ(e.tables["neuve"], Json::array({fiche("n", "1")}));
  EXPECT_EQ(e.tables["stocks"], Json::array({fiche("s", "2")}));
  // Operation 7 wrote to this table. Since its value is not an array, the write is dropped and the
  // text stays intact.
  EXPECT_EQ(e.tables["texte"], "pas un tableau");
  // Un `id` absent compte comme le texte vide : le second remplace le premier.
  EXPECT_EQ(e.tables["sansid"], Json::array({{{"v", "2"}}}));
  EXPECT_EQ(e.mutations.size(), 9u);  // la file n'est pas consommée par le rejeu
}

// Two rules are linked here: a pushed account list is refused while the server holds account
// changes not yet pulled, and sessions are checked against the accounts only when the list is
// taken.
TEST(AppliquerSnapshot, ComptesEtInvitationsSelonLesIndicateurs) {
  EtatServeurWifi e;
  const Json comptes = Json::array({{{"id", "a"}, {"actif", true}}, {{"id", "b"}, {"actif", "true"}}});
  // The four sessions belong to an active account, an account whose `actif` is text, an unknown
  // account, and no account at all. Only the first may stay unrevoked.
  e.sessions = Json::array({{{"token", "1"}, {"compte_id", "a"}}, {{"token", "2"}, {"compte_id", "b"}},
                            {{"token", "3"}, {"compte_id", "z"}}, {{"token", "4"}}});
  appliquerSnapshot(e, Json{{"comptes", comptes}, {"invitations", Json::array({1})}});
  EXPECT_EQ(e.comptes, comptes);
  EXPECT_FALSE(e.sessions[0].contains("revoquee"));
  EXPECT_EQ(e.sessions[1]["revoquee"], true);  // `actif` doit être le booléen true
  EXPECT_EQ(e.sessions[2]["revoquee"], true);  // compte inconnu
  EXPECT_EQ(e.sessions[3]["revoquee"], true);  // pas de compte_id

  // Simulates changes made by the server itself. Until they are pulled, taking the desktop's older
  // lists would lose them.
  e.comptesModifies = true;
  e.invitationsModifiees = true;
  // This account is in no list, so the session would be revoked if the check ran. It shows below
  // that a refused account list also skips the check.
  e.sessions = Json::array({{{"token", "5"}, {"compte_id", "inconnu"}}});
  appliquerSnapshot(e, Json{{"comptes", Json::array()}, {"invitations", Json::array()}});
  EXPECT_EQ(e.comptes, comptes);
  EXPECT_EQ(e.invitations, Json::array({1}));
  EXPECT_FALSE(e.sessions[0].contains("revoquee"));

  // The pull hands over both lists and lowers both flags, which is what lets the next snapshot
  // replace them, even with empty lists.
  const Json tirage = tirerMutationsWifi(e, kT);
  EXPECT_EQ(tirage["comptes_maj"], comptes);
  EXPECT_EQ(tirage["invitations_maj"], Json::array({1}));
  appliquerSnapshot(e, Json{{"comptes", Json::array()}, {"invitations", Json::array()}});
  EXPECT_EQ(e.comptes, Json::array());
  EXPECT_EQ(e.invitations, Json::array());
}

// The two limits differ: expiry is strict, so a session expiring at kT is already dead at kT,
// while inactivity is inclusive, so exactly 300000 ms is still alive and 300001 is not.
TEST(SessionVivante, Table) {
  // Activity in the future must read as alive, although an unsigned `t - activity` would wrap to a
  // huge idle time. Missing or malformed activity is no reason to die, but a missing,
  // floating-point or negative expiry is: without a valid limit the session is refused.
  const struct {
    const char* nom;
    Json session;
    bool vivante;
  } cas[] = {
      {"ordinaire", {{"expire_le_ms", kT + 1}, {"derniere_activite_ms", kT}}, true},
      {"expire à l'instant même", {{"expire_le_ms", kT}, {"derniere_activite_ms", kT}}, false},
      {"inactive 300000 ms pile", {{"expire_le_ms", kT + 1}, {"derniere_activite_ms", kT - 300000}}, true},
      {"inactive 300001 ms", {{"expire_le_ms", kT + 1}, {"derniere_activite_ms", kT - 300001}}, false},
      {"activité dans le futur", {{"expire_le_ms", kT + 1}, {"derniere_activite_ms", kT + 999999}}, true},
      {"activité absente", {{"expire_le_ms", kT + 1}}, true},
      {"activité non entière", {{"expire_le_ms", kT + 1}, {"derniere_activite_ms", "0"}}, true},
      {"révoquée", {{"expire_le_ms", kT + 1}, {"revoquee", true}}, false},
      {"revoquee non booléen", {{"expire_le_ms", kT + 1}, {"revoquee", "true"}}, true},
      {"échéance absente", {{"derniere_activite_ms", kT}}, false},
      {"échéance flottante", {{"expire_le_ms", static_cast<double>(kT + 10)}}, false},
      {"échéance négative", {{"expire_le_ms", -1}}, false},
  };
  for (const auto& c : cas) EXPECT_EQ(sessionVivante(c.session, kT), c.vivante) << c.nom;
}

// A pull empties the queue and the flags, so a second one straight after must bring no change
// twice.
TEST(Tirage, DeuxTiragesDeSuite) {
  EtatServeurWifi e;
  e.mutations = Json::array({{{"op_uuid", "1"}}, {{"op_uuid", "2"}}});
  // `t` expires after kT and is reported; `u` expires exactly at kT, so it is already dead and
  // left out.
  e.sessions = Json::array({{{"token", "t"}, {"expire_le_ms", kT + 5}}, {{"token", "u"}, {"expire_le_ms", kT}}});
  e.revision = 7;
  // Only the accounts flag is raised. The result must tell "changed and now empty", an empty
  // array, from "unchanged", a null.
  e.comptesModifies = true;
  const Json premier = tirerMutationsWifi(e, kT);
  EXPECT_EQ(premier["mutations"], Json::array({{{"op_uuid", "1"}}, {{"op_uuid", "2"}}}));
  EXPECT_EQ(premier["comptes_maj"], Json::array());
  EXPECT_TRUE(premier["invitations_maj"].is_null());
  EXPECT_EQ(premier["sessions"], Json::array({{{"token", "t"}, {"expire_le_ms", kT + 5}}}));
  EXPECT_EQ(premier["revision"], 7);
  const Json second = tirerMutationsWifi(e, kT);
  EXPECT_EQ(second["mutations"], Json::array());
  EXPECT_TRUE(second["comptes_maj"].is_null());
  EXPECT_TRUE(second["invitations_maj"].is_null());
}

// The address is offered only while the server runs. When stopped, `url_base` is an empty text
// rather than a missing member.
TEST(Rapport, UrlSeulementEnMarche) {
  EtatServeurWifi e;
  e.ip = "10.1.2.3";
  e.port = 47821;
  e.revision = 3;
  EXPECT_EQ(rapportEtatWifi(e, true, kT), (Json{{"actif", true}, {"ip", "10.1.2.3"}, {"port", 47821},
                                               {"url_base", "http://10.1.2.3:47821"}, {"sessions", Json::array()},
                                               {"revision", 3}}));
  EXPECT_EQ(rapportEtatWifi(e, false, kT)["url_base"], "");
}

TEST(Revocation, JetonVideOuInconnu) {
  EtatServeurWifi e;
  // Two sessions share a token, one has an empty token and one has a number in its place.
  e.sessions = Json::array({{{"token", "abc"}}, {{"token", ""}}, {{"token", 5}}, {{"token", "abc"}}});
  // An empty token matches nothing, not even the session whose own token is empty; otherwise a
  // request without a token could revoke it.
  EXPECT_EQ(revoquerSessionsParJeton(e, ""), 0u);
  // The whole token must be equal; a prefix such as "ab" does not match "abc".
  EXPECT_EQ(revoquerSessionsParJeton(e, "ab"), 0u);
  // The search does not stop at the first match: both sessions with this token are marked and
  // counted.
  EXPECT_EQ(revoquerSessionsParJeton(e, "abc"), 2u);
  EXPECT_EQ(e.sessions[0]["revoquee"], true);
  EXPECT_FALSE(e.sessions[1].contains("revoquee"));
  EXPECT_EQ(e.sessions[3]["revoquee"], true);
  EXPECT_EQ(revoquerSessionsParJeton(e, "abc"), 0u);  // déjà révoquées : rien de changé
}

// Goes through the real file: build the content, write it, check its form, then resume it into
// other states, including one read ten minutes later.
TEST(FichierEtat, AllerRetour) {
  essai::DossierTemporaire dossier;
  EtatServeurWifi e;
  e.sessions = Json::array({
      {{"token", "vive"}, {"expire_le_ms", kT + 1}, {"revoquee", false}},
      {{"token", "revoquee"}, {"expire_le_ms", kT + 1}, {"revoquee", true}},
      {{"token", "echue"}, {"expire_le_ms", kT}},
      {{"token", "inactive"}, {"expire_le_ms", kT + 1}, {"derniere_activite_ms", 0}},  // reprise quand même
  });
  e.opAppliques = {"op-1", "op-2"};
  e.revision = 41;
  const auto chemin = cheminFichierEtatWifi(dossier.chemin(), "com.korvan.tavelor");
  EXPECT_EQ(chemin, dossier.chemin() / "KORVAN" / "com.korvan.tavelor" / "wifi_state.json");
  // Un fichier écrit par une version antérieure peut garder des sessions mortes : la reprise
  // les écarte encore.
  Json contenu = contenuFichierEtat(e, kT);
  contenu["sessions"] = e.sessions;
  ecrireFichierEtatWifi(chemin, contenu);

  // Une seule ligne, compacte, sans fichier temporaire laissé derrière.
  std::ifstream f(chemin);
  // Reads the raw bytes instead of going through lireFichierEtatWifi, so that the form of the file
  // is checked and not only its meaning.
  std::string texte((std::istreambuf_iterator<char>(f)), {});
  EXPECT_EQ(texte.find('\n'), std::string::npos);
  // `rfind` with position 0 can match only at the start, so this is a prefix test: compact text,
  // with `sessions` as the first member.
  EXPECT_EQ(texte.rfind("{\"sessions\":[", 0), 0u);
  // Counts the directory entries. One means the state file alone; a leftover temporary file would
  // make two.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(chemin.parent_path()), {}), 1);

  EtatServeurWifi repris;
  // Above the 41 stored in the file, to check that resuming does not lower a revision already
  // reached.
  repris.revision = 50;
  reprendreFichierEtat(repris, *lireFichierEtatWifi(chemin), kT);
  // Of the four sessions, the revoked and the expired ones are dropped. The inactive one is
  // loaded, because resuming does not filter on inactivity.
  ASSERT_EQ(repris.sessions.size(), 2u);
  EXPECT_EQ(repris.sessions[0]["token"], "vive");
  EXPECT_EQ(repris.sessions[1]["token"], "inactive");
  EXPECT_EQ(repris.opAppliques, (std::deque<std::string>{"op-1", "op-2"}));
  EXPECT_EQ(repris.revision, 50u);  // jamais vers le bas
  // Starting from revision 0, the same file raises it to 41.
  EtatServeurWifi neuf;
  reprendreFichierEtat(neuf, *lireFichierEtatWifi(chemin), kT);
  EXPECT_EQ(neuf.revision, 41u);

  // Relu dix minutes plus tard : la session vive l'est encore (le poste était arrêté), celle
  // qui était déjà inactive à l'écriture le reste.
  EtatServeurWifi avant;
  // At the time of writing, `a` has been idle for 1 second and `b` for 400 seconds, one on each
  // side of the 5-minute limit.
  avant.sessions = Json::array({{{"token", "a"}, {"expire_le_ms", kT + 86400000}, {"derniere_activite_ms", kT - 1000}},
                                {{"token", "b"}, {"expire_le_ms", kT + 86400000}, {"derniere_activite_ms", kT - 400000}}});
  Json ecrit = contenuFichierEtat(avant, kT);
  // contenuFichierEtat leaves `b` out because it is dead at kT, so the full list is put back to
  // let the resume see both.
  ecrit["sessions"] = avant.sessions;
  EtatServeurWifi plusTard;
  // Counting the stop, `a` would be idle for 601000 ms and die. Without it, `a` is back at about
  // 1000 ms and lives, while `b` stays at 400000 ms, over the limit.
  reprendreFichierEtat(plusTard, ecrit, kT + 600000);
  ASSERT_EQ(plusTard.sessions.size(), 2u);
  EXPECT_TRUE(sessionVivante(plusTard.sessions[0], kT + 600000));
  EXPECT_FALSE(sessionVivante(plusTard.sessions[1], kT + 600000));
}

TEST(FichierEtat, SeulesLesSessionsVivantesSontEcrites) {
  EtatServeurWifi e;
  // One live session and one for each way of being dead: revoked, expired exactly at kT, and
  // inactive by one millisecond too many.
  e.sessions = Json::array({
      {{"token", "vive"}, {"expire_le_ms", kT + 1}, {"derniere_activite_ms", kT}},
      {{"token", "revoquee"}, {"expire_le_ms", kT + 1}, {"derniere_activite_ms", kT}, {"revoquee", true}},
      {{"token", "echue"}, {"expire_le_ms", kT}, {"derniere_activite_ms", kT}},
      {{"token", "inactive"}, {"expire_le_ms", kT + 1}, {"derniere_activite_ms", kT - 300001}},
  });
  e.opAppliques = {"op-1"};
  e.revision = 7;
  // De la session révoquée, seule l'empreinte de son jeton reste.
  EXPECT_EQ(contenuFichierEtat(e, kT),
            (Json{{"sessions", Json::array({e.sessions[0]})},
                  {"applied_op_uuids", Json::array({"op-1"})},
                  {"revision", 7},
                  {"revision_reservee", 7},
                  {"port", 47820},
                  {"ecrit_le_ms", kT},
                  {"sessions_revoquees", Json::array({{{"empreinte", empreinteJeton("revoquee")}, {"expire_le_ms", kT + 1}}})}}));
  EXPECT_EQ(e.sessions.size(), 4u);  // la mémoire n'est pas touchée
}

TEST(Sessions, PurgeGardeLesVivantesEtLaSessionRefusee) {
  EtatServeurWifi e;
  e.sessions = Json::array({
      {{"token", "a"}, {"expire_le_ms", kT + 1}, {"derniere_activite_ms", kT}},
      {{"token", "b"}, {"expire_le_ms", kT + 1}, {"derniere_activite_ms", kT}, {"revoquee", true}},
      {{"token", "c"}, {"expire_le_ms", kT}, {"derniere_activite_ms", kT}},
      {{"token", "d"}, {"expire_le_ms", kT + 1}, {"derniere_activite_ms", kT - 300001}},
      {{"expire_le_ms", kT + 1}, {"revoquee", true}},  // sans jeton
  });
  // Purging changes the state, so the first call works on a copy and both calls start from the
  // same five sessions.
  EtatServeurWifi copie = e;
  // `c`, `d` and the session without a token leave, which makes 3; `b` is just as dead but is the
  // one to keep.
  EXPECT_EQ(purgerSessions(copie, kT, "b"), 3u);
  ASSERT_EQ(copie.sessions.size(), 2u);
  EXPECT_EQ(copie.sessions[0]["token"], "a");
  EXPECT_EQ(copie.sessions[1]["token"], "b");  // refusée à l'instant : gardée, marquée
  // With no token to keep, `b` leaves as well, hence 4. The empty default does not protect the
  // session that has no token.
  EXPECT_EQ(purgerSessions(e, kT), 4u);
  EXPECT_EQ(e.sessions, Json::array({{{"token", "a"}, {"expire_le_ms", kT + 1}, {"derniere_activite_ms", kT}}}));
}

TEST(Sessions, LesRevocationsRetireesSontGardeesBorneesEtRelues) {
  // The known SHA-256 of "abc", in lowercase hexadecimal. Changing the algorithm or the letter
  // case would make the fingerprints already in state files useless.
  EXPECT_EQ(empreinteJeton("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EtatServeurWifi e;
  // Five more than the limit, so 517 revoked sessions, r0 to r516, leave in a single purge.
  for (std::size_t i = 0; i < kRevocationsMax + 5; ++i)
    e.sessions.push_back({{"token", "r" + std::to_string(i)}, {"expire_le_ms", kT + 10}, {"revoquee", true}});
  // These two must leave without being remembered: the first was never revoked, the second is
  // revoked but already past its expiry.
  e.sessions.push_back({{"token", "inactive"}, {"expire_le_ms", kT + 10}, {"derniere_activite_ms", 0}});
  e.sessions.push_back({{"token", "echue"}, {"expire_le_ms", kT}, {"revoquee", true}});
  purgerSessions(e, kT);
  EXPECT_TRUE(e.sessions.empty());
  // 517 fingerprints for 512 places: r0 to r4 are forgotten and r516, the newest, is still known.
  ASSERT_EQ(e.revocations.size(), kRevocationsMax);  // les plus anciennes sont parties
  EXPECT_FALSE(revocationConnue(e, "r0", kT));
  EXPECT_TRUE(revocationConnue(e, "r" + std::to_string(kRevocationsMax + 4), kT));
  EXPECT_FALSE(revocationConnue(e, "inactive", kT));  // jamais révoquée : inconnue
  EXPECT_FALSE(revocationConnue(e, "echue", kT));
  // r10 is still in the list, but its expiry equals the instant asked about. The lookup itself
  // checks the time, with the same strict limit as for sessions.
  EXPECT_FALSE(revocationConnue(e, "r10", kT + 10));  // échue depuis
  EXPECT_FALSE(revocationConnue(e, "", kT));

  // Relues d'un fichier : seules les empreintes bien formées et non échues.
  const std::string bonne = empreinteJeton("x");
  // In order: a valid entry, a fingerprint of 63 characters, 64 characters that are not
  // hexadecimal, an expiry already reached, an expiry given as text, and an element that is not an
  // object. Only the first is taken.
  Json contenu{{"sessions_revoquees", Json::array({{{"empreinte", bonne}, {"expire_le_ms", kT + 1}},
                                                   {{"empreinte", bonne.substr(1)}, {"expire_le_ms", kT + 1}},
                                                   {{"empreinte", std::string(64, 'G')}, {"expire_le_ms", kT + 1}},
                                                   {{"empreinte", empreinteJeton("y")}, {"expire_le_ms", kT}},
                                                   {{"empreinte", empreinteJeton("z")}, {"expire_le_ms", "demain"}},
                                                   42})}};
  EtatServeurWifi repris;
  reprendreFichierEtat(repris, contenu, kT);
  ASSERT_EQ(repris.revocations.size(), 1u);
  EXPECT_TRUE(revocationConnue(repris, "x", kT));
}

TEST(Sessions, BorneParCompte) {
  EtatServeurWifi e;
  // The two accounts alternate, x0, y0, x1, y1 and so on, to show that the oldest session is
  // sought within one account and not at the head of the list.
  for (std::size_t i = 0; i < kSessionsParCompteMax; ++i) {
    e.sessions.push_back({{"token", "x" + std::to_string(i)}, {"compte_id", "x"}});
    e.sessions.push_back({{"token", "y" + std::to_string(i)}, {"compte_id", "y"}});
  }
  // `x` has 10 sessions and a new one is about to open, so it must come down to 9: x0 leaves and
  // 19 of the 20 remain. These sessions have no expiry, so the count does not depend on being
  // alive.
  fairePlaceSessionCompte(e, "x");
  ASSERT_EQ(e.sessions.size(), 2 * kSessionsParCompteMax - 1);
  EXPECT_EQ(e.sessions[0]["token"], "y0");  // seule la plus ancienne de « x » est partie
  EXPECT_EQ(e.sessions[1]["token"], "x1");
  fairePlaceSessionCompte(e, "x");  // déjà au-dessous de la borne : rien
  // An account without sessions has nothing to give up, and the other accounts are not touched.
  fairePlaceSessionCompte(e, "z");
  EXPECT_EQ(e.sessions.size(), 2 * kSessionsParCompteMax - 1);
}

TEST(FichierEtat, ContenusDefectueux) {
  EtatServeurWifi e;
  e.sessions = Json::array({{{"token", "garde"}}});
  e.opAppliques = {"garde"};
  // `sessions` is not an array, so the current list stays. `applied_op_uuids` is one, so it
  // replaces the current list, "garde" included, and keeps only its texts. The negative revision
  // is ignored.
  reprendreFichierEtat(e, Json{{"sessions", "x"}, {"applied_op_uuids", Json::array({1, "a", nullptr, "b"})},
                               {"revision", -5}},
                       kT);
  EXPECT_EQ(e.sessions.size(), 1u);
  EXPECT_EQ(e.opAppliques, (std::deque<std::string>{"a", "b"}));
  EXPECT_EQ(e.revision, 0u);
  // A missing file gives an empty optional, not an exception, so a first start needs no special
  // case.
  EXPECT_FALSE(lireFichierEtatWifi("/nonexistent/wifi_state.json"));
  // Écriture impossible (le dossier parent est un fichier) : ignorée sans exception, rien écrit.
  const auto dossier = creerDossierTemporaire("korvan-etat-");
  // The unnamed stream is destroyed at the end of the statement, so the byte is on disk before the
  // write is attempted below.
  std::ofstream(dossier / "fichier") << "x";
  EXPECT_NO_THROW(ecrireFichierEtatWifi(dossier / "fichier" / "wifi_state.json", Json::object()));
  EXPECT_EQ(std::filesystem::file_size(dossier / "fichier"), 1u);
  // Écriture possible : le contenu se relit, aucun temporaire ne reste.
  ecrireFichierEtatWifi(dossier / "e" / "wifi_state.json", Json{{"revision", 3}});
  EXPECT_EQ(lireFichierEtatWifi(dossier / "e" / "wifi_state.json"), (Json{{"revision", 3}}));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dossier / "e"), {}), 1);
  std::filesystem::remove_all(dossier);
}

// The package name becomes a single directory name: a slash turns into an underscore, spaces and
// dots at the ends are removed, and an empty name or one trying to climb the tree falls back to
// the default name.
TEST(FichierEtat, NomDeDossierNettoye) {
  const struct {
    const char* paquet;
    const char* dossier;
  } cas[] = {{"com.korvan.tavelor", "com.korvan.tavelor"},
             {"../../etc", "com.korvan.app"},
             {"a/b", "a_b"},
             {"", "com.korvan.app"},
             {" .cache. ", "cache"}};
  for (const auto& c : cas)
    EXPECT_EQ(cheminFichierEtatWifi("/d", c.paquet), std::filesystem::path("/d/KORVAN") / c.dossier / "wifi_state.json")
        << c.paquet;
}

TEST(OpAppliquees, BorneDeMille) {
  EtatServeurWifi e;
  // 1001 identifiers, 0 to 1000, for 1000 places: only "0", the oldest, is forgotten, so that
  // operation would no longer be recognised as a repeat.
  for (int i = 0; i < 1001; ++i) ajouterOpAppliquee(e, std::to_string(i));
  EXPECT_EQ(e.opAppliques.size(), 1000u);
  EXPECT_FALSE(opDejaAppliquee(e, "0"));
  EXPECT_TRUE(opDejaAppliquee(e, "1"));
  EXPECT_TRUE(opDejaAppliquee(e, "1000"));
}

TEST(CacheMiroir, InvalideParLesChangements) {
  EtatServeurWifi e;
  const auto avant = e.texteTables();
  EXPECT_EQ(*avant, "{}");
  // Compares the pointers, not the texts: the second call must return the same object without
  // writing it again.
  EXPECT_EQ(e.texteTables(), avant);  // partagé tant que rien ne change
  appliquerSnapshot(e, Json{{"tables", {{"t", Json::array({1})}}}, {"tombstones", Json::array({2})}});
  EXPECT_EQ(*e.texteTables(), R"({"t":[1]})");
  EXPECT_EQ(*e.texteTombstones(), "[2]");
  EXPECT_EQ(*avant, "{}");  // une réponse en cours garde son texte
}

// Écritures et retraits du miroir : index et textes des fiches suivis sur place (aucun index
// refait, aucun parcours), texte entier toujours celui de ecrireJson, mêmes fiches qu'un
// parcours naïf.
TEST(MiroirFiches, EcrituresEtRetraitsTenusSansRefaireLIndex) {
  // The value is an integer here, which makes replaced records easy to recognise: 20 and 40 come
  // only from later writes.
  const auto f = [](const char* id, int v) { return Json{{"id", id}, {"v", v}}; };
  EtatServeurWifi e;
  e.mutations = Json::array({{{"type", "upsert"}, {"table", "t"}, {"record", f("b", 20)}},
                             {{"type", "delete"}, {"table", "t"}, {"id", "c"}},
                             {{"type", "upsert"}, {"table", "neuve"}, {"record", f("n", 1)}}});
  // Besides the ordinary table, one holds a repeated identifier and one is not an array; these two
  // cases have their own rules for removal.
  const Json snapshot{{"tables",
                       {{"t", Json::array({f("a", 1), f("b", 2), f("c", 3), f("d", 4), f("e", 5)})},
                        {"doubles", Json::array({f("k", 1), f("k", 2), f("m", 3)})},
                        {"texte", "pas un tableau"}}}};
  // The record texts are prepared from the same snapshot, before the replay. The replay must then
  // correct those of the records it touches, or the full text checked below would be stale.
  appliquerSnapshot(e, snapshot, preparerTextesMiroir(snapshot));
  // Rejeu de la file sur le nouveau miroir : b remplacée, c retirée, table créée.
  const auto ids = [&](const char* table) {
    // A removal moves the last record into the gap, so the order is not kept. A multiset ignores
    // the order but still shows a duplicate, which a plain set would hide.
    std::multiset<std::string> r;
    for (const auto& x : e.tables[table]) r.insert(x.value("id", ""));
    return r;
  };
  EXPECT_EQ(ids("t"), (std::multiset<std::string>{"a", "b", "d", "e"}));
  // The record is found through its position, since a fixed index would depend on the moves made
  // by the removals.
  EXPECT_EQ(e.tables["t"][e.positionFiche("t", "b").value()]["v"], 20);
  EXPECT_EQ(e.tables["neuve"], Json::array({f("n", 1)}));
  EXPECT_EQ(*e.texteTables(), ecrireJson(e.tables));

  // Indexes are built on demand. Asking once for each table beforehand keeps these first builds
  // out of the count that follows.
  for (const char* id : {"a", "b", "d", "e", "n"}) (void)e.positionFiche(id[0] == 'n' ? "neuve" : "t", id);
  (void)e.positionFiche("doubles", "k");
  // Reference count: from here on, writes and removals must keep the indexes up to date without a
  // single rebuild.
  const std::size_t refaits = e.indexRefaits();
  // The cases run in order on the same state, so each expected set depends on the previous ones.
  // `g` is appended and is still last when it is removed, which covers the removal where no other
  // record has to move.
  const struct {
    const char* quoi;
    std::function<void()> faire;
    std::multiset<std::string> attendus;  // fiches de « t » ensuite
  } cas[] = {
      {"retrait de la première", [&] { EXPECT_TRUE(e.retirerFiche("t", "a")); }, {"b", "d", "e"}},
      {"retrait d'une absente", [&] { EXPECT_FALSE(e.retirerFiche("t", "zz")); }, {"b", "d", "e"}},
      {"ajout", [&] { e.ecrireFiche("t", f("g", 7)); }, {"b", "d", "e", "g"}},
      {"remplacement", [&] { e.ecrireFiche("t", f("d", 40)); }, {"b", "d", "e", "g"}},
      {"retrait de la dernière", [&] { EXPECT_TRUE(e.retirerFiche("t", "g")); }, {"b", "d", "e"}},
      {"delta : écrite, retirée",
       [&] { appliquerDelta(e, Json{{"fiches", {{"t", Json::array({f("h", 8)})}}}, {"retirees", {{"t", Json::array({"e"})}}}}); },
       {"b", "d", "h"}},
      {"table qui n'est pas un tableau", [&] { EXPECT_FALSE(e.retirerFiche("texte", "x")); }, {"b", "d", "h"}},
  };
  for (const auto& c : cas) {
    c.faire();
    EXPECT_EQ(ids("t"), c.attendus) << c.quoi;
    for (const auto& id : c.attendus) {
      // A removal that forgot to update the position of the moved record would show here, either
      // as a missing position or as another record's `id`.
      const auto p = e.positionFiche("t", id);
      ASSERT_TRUE(p) << c.quoi << " : " << id;
      EXPECT_EQ(e.tables["t"][*p]["id"], id) << c.quoi;
    }
    // `a` left in the first case; its entry must not come back in the index through later moves.
    EXPECT_FALSE(e.positionFiche("t", "a")) << c.quoi;
    EXPECT_EQ(e.indexRefaits(), refaits) << c.quoi;
    // The text is assembled from the cached record texts, so comparing it with a full
    // serialisation reveals any text not updated or not moved with its record.
    EXPECT_EQ(*e.texteTables(), ecrireJson(e.tables)) << c.quoi;
  }
  // The replacement by 40 has survived the later removals and the delta.
  EXPECT_EQ(e.tables["t"][e.positionFiche("t", "d").value()]["v"], 40);
  EXPECT_EQ(e.tables["texte"], "pas un tableau");
  // Identifiants répétés : toutes les occurrences partent, comme le veut la règle du retrait.
  EXPECT_TRUE(e.retirerFiche("doubles", "k"));
  // Both `k` are gone after one call, and `m`, which stood last, is the only record left.
  EXPECT_EQ(e.tables["doubles"], Json::array({f("m", 3)}));
  EXPECT_EQ(*e.texteTables(), ecrireJson(e.tables));
}

}  // namespace
}  // namespace korvan
