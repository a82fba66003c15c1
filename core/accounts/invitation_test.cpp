/*
 * Checks the invitation functions without storage or a real clock: times are offsets from one
 * fixed instant and random draws come from a prepared list. Small helpers build an invitation with
 * a chosen age and status, and tables of named cases run the refusal and merge rules. The limits
 * get most of the attention, such as the exact deadline, the thirtieth entry, unreadable deadlines
 * and malformed remote elements.
 */
#include "core/accounts/invitation.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/commun/horloge.h"

namespace korvan {
namespace {

// 2026-11-29T10:00:00.000Z
constexpr std::int64_t kT0 = 1795946400000;

// The real creation function fills every member, then the status is overwritten. The deadline
// follows from `creeMs`, so an older creation time gives an expired invitation.
Json invitation(std::string code, std::string collab, std::int64_t creeMs, std::string_view statut = statut_invitation::kActive) {
  Json j = creerInvitation({std::move(collab), "awa", "Awa N.", ""}, code, "http://10.0.0.2:47820/", creeMs);
  j["statut"] = statut;
  return j;
}

TirageU32 suite(std::vector<std::uint32_t> valeurs) {
  // The counter is shared because std::function may copy the lambda, and all copies must advance
  // together. `at` throws when more values are drawn than planned, which fails the test instead of
  // looping.
  auto i = std::make_shared<std::size_t>(0);
  return [valeurs, i]() { return valeurs.at((*i)++); };
}

TEST(Invitation, CodeSurSixChiffres) {
  EXPECT_EQ(codeInvitation([] { return 42U; }), "000042");
  // The largest 32-bit value keeps its last six digits, 967295, and one million wraps round to
  // zero.
  EXPECT_EQ(codeInvitation([] { return 4294967295U; }), "967295");
  EXPECT_EQ(codeInvitation([] { return 1000000U; }), "000000");
}

TEST(Invitation, CreationLienEtEcheance) {
  // Two final slashes are given, and both must go before the path is added.
  const Json j = creerInvitation({"c1", "awa", "Awa N.", "+242 06"}, "123456", "http://10.0.0.2:47820//", kT0);
  EXPECT_EQ(j["lien_local"], "http://10.0.0.2:47820/rejoindre-equipe?invite=123456");
  EXPECT_EQ(j["cree_le"], "2026-11-29T10:00:00.000Z");
  EXPECT_EQ(j["expire_le"], "2026-11-29T10:15:00.000Z");
  EXPECT_EQ(j["expire_le_ms"], kT0 + 900000);
  EXPECT_EQ(j["statut"], "active");
}

TEST(Invitation, UnCodeVivantEstTireDeNouveau) {
  // The second entry was created 30 minutes before kT0 and so expired 15 minutes before it. The
  // third is still within its time, and only its status frees the code.
  Json liste = Json::array({invitation("111111", "c1", kT0), invitation("222222", "c2", kT0 - 2 * kDureeInvitationMs),
                            invitation("333333", "c3", kT0, statut_invitation::kConsommee)});
  // 111111 est vivant : retiré ; 222222 a expiré et 333333 est consommé : libres.
  EXPECT_EQ(codeLibre(liste, kT0, suite({111111, 111111, 222222})), "222222");
  EXPECT_EQ(codeLibre(liste, kT0, suite({333333})), "333333");
  // Au-delà de l'échéance, le code se libère.
  EXPECT_EQ(codeLibre(liste, kT0 + kDureeInvitationMs + 1, suite({111111})), "111111");
}

TEST(Invitation, ReglesDeValidationDansLOrdre) {
  // The cancelled and used cases are also late and carry a wrong code, so the expected reason
  // proves which rule is applied first. The valid case sits exactly on the deadline and has blanks
  // round the code.
  const struct {
    const char* nom;
    std::string_view statut;
    std::int64_t maintenant;
    const char* code;
    std::optional<std::string_view> raison;
  } cas[] = {
      {"valable", statut_invitation::kActive, kT0 + kDureeInvitationMs, " 123456 ", std::nullopt},
      {"annulée avant tout", statut_invitation::kAnnulee, kT0 + 2 * kDureeInvitationMs, "999999", message::kInvitationAnnulee},
      {"consommée avant l'échéance", statut_invitation::kConsommee, kT0 + 2 * kDureeInvitationMs, "999999", message::kInvitationUtilisee},
      {"15 min et 1 ms", statut_invitation::kActive, kT0 + kDureeInvitationMs + 1, "123456", message::kInvitationExpiree},
      {"code différent", statut_invitation::kReservee, kT0, "123457", message::kCodeIncorrect},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    EXPECT_EQ(raisonRefusInvitation(invitation("123456", "c1", kT0, c.statut), c.code, c.maintenant), c.raison);
  }
  // Sans échéance lisible, une invitation n'ouvre rien.
  Json sansEcheance = invitation("123456", "c1", kT0);
  // Both sources of the deadline must go: without the number, the function would still read the
  // text form.
  sansEcheance.erase("expire_le_ms");
  sansEcheance["expire_le"] = "demain";
  EXPECT_EQ(raisonRefusInvitation(sansEcheance, "123456", kT0), message::kInvitationExpiree);
}

TEST(Invitation, LaTrenteEtUniemePousseLaPlusAncienneDehors) {
  Json liste = Json::array();
  // Codes run from 100000 to 100030, each added at the head. The thirty-first addition drops
  // 100000, leaving 100030 first and 100001 last.
  for (int i = 0; i < 31; ++i) liste = ajouterInvitation(liste, invitation(std::to_string(100000 + i), "c", kT0 + i));
  ASSERT_EQ(liste.size(), kInvitationsMax);
  EXPECT_EQ(liste.front()["code"], "100030");
  EXPECT_EQ(liste.back()["code"], "100001");
}

TEST(Invitation, FusionSansPerte) {
  const Json a = invitation("111111", "c1", kT0);
  const Json b = invitation("222222", "c2", kT0 + 1000);
  const Json c = invitation("333333", "c3", kT0 + 2000);
  // Takes its invitation by value, so `a`, `b` and `c` keep their active status from case to case.
  auto avec = [](Json j, std::string_view statut) {
    j["statut"] = statut;
    return j;
  };
  // Creation times grow from `a` to `c` by one second each, so the expected lists put `c` first.
  const struct {
    const char* nom;
    Json locales;
    Json distantes;
    Json attendu;
  } cas[] = {
      // Émise pendant qu'un appareil rejoint : la locale que le serveur ignore reste.
      {"locale inconnue du serveur gardée", Json::array({c, avec(a, "reservee")}), Json::array({avec(a, "consommee")}),
       Json::array({c, avec(a, "consommee")})},
      {"statut le plus avancé gardé", Json::array({avec(b, "consommee")}), Json::array({avec(b, "reservee")}),
       Json::array({avec(b, "consommee")})},
      {"distante nouvelle ajoutée, plus récente d'abord", Json::array({a}), Json::array({c, b}), Json::array({c, b, a})},
      {"expirée au serveur", Json::array({a}), Json::array({avec(a, "expiree")}), Json::array({avec(a, "expiree")})},
      {"éléments distants mal formés ignorés", Json::array({a}), Json::array({1, "x", Json{{"code", 5}}, Json::object()}), Json::array({a})},
      {"distante qui n'est pas une liste", Json::array({a}), Json{{"code", "1"}}, Json::array({a})},
  };
  for (const auto& k : cas) {
    SCOPED_TRACE(k.nom);
    EXPECT_EQ(fusionnerInvitations(k.locales, k.distantes), k.attendu);
  }
  Json beaucoup = Json::array();
  // All forty are newer than `a`. The merge holds 41 entries and keeps 200039 down to 200010, so
  // the local one is dropped for its age, not its origin.
  for (int i = 0; i < 40; ++i) beaucoup.push_back(invitation(std::to_string(200000 + i), "d", kT0 + 10000 + i));
  const Json f = fusionnerInvitations(Json::array({a}), beaucoup);
  ASSERT_EQ(f.size(), kInvitationsMax);
  EXPECT_EQ(f.front()["code"], "200039");
}

TEST(Invitation, EcheanceEnMillisecondesAjouteeSiAbsente) {
  Json j = invitation("111111", "c1", kT0);
  j.erase("expire_le_ms");
  // The bare number is filtered out, and the missing member is rebuilt from the text deadline.
  const Json r = avecExpirationMs(Json::array({j, 3}));
  ASSERT_EQ(r.size(), 1U);
  EXPECT_EQ(r[0]["expire_le_ms"], kT0 + kDureeInvitationMs);
}

}  // namespace
}  // namespace korvan
