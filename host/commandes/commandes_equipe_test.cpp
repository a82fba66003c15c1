#include "host/commandes/commandes_equipe.h"

#include <gtest/gtest.h>

#include <string>

#include "core/accounts/essai_comptes.h"
#include "core/accounts/invitation.h"
#include "core/accounts/session.h"
#include "host/bridge/table_commandes.h"

namespace korvan {
namespace {

using essai::kPinEssai;

class CommandesEquipe : public essai::BaseComptes {
 protected:
  void SetUp() override {
    essai::BaseComptes::SetUp();
    poserCompte("p0", "Patron", std::string(role::kProprietaire));
    poserCompte("c1", "awa", std::string(role::kOperateur));
    redemarrer();
    enregistrerCommandesEquipe(table, *base, *session, horloge);
  }

  Resultat<Json> appeler(std::string_view commande, const Json& args) { return table.appeler(commande, args); }

  TableCommandes table;
};

TEST_F(CommandesEquipe, GardeesParLaSessionEtLeDroit) {
  const Json inviter{{"compteId", "c1"}, {"baseAdresse", "http://127.0.0.1:47820"}};
  // Verrouillée au démarrage.
  EXPECT_EQ(appeler("inviter_collaborateur", inviter).message(), message::kSessionVerrouillee);
  EXPECT_EQ(appeler("liste_invitations", Json::object()).message(), message::kSessionVerrouillee);
  // Ni un opérateur, ni un gestionnaire, ni un lecteur n'ont le droit de gérer l'équipe.
  poserCompte("g1", "gerant", std::string(role::kGestionnaire));
  poserCompte("l1", "lise", std::string(role::kLecteur));
  for (const char* identifiant : {"awa", "gerant", "lise"}) {
    SCOPED_TRACE(identifiant);
    ASSERT_TRUE(session->deverrouiller(identifiant, kPinEssai).ok());
    EXPECT_EQ(appeler("inviter_collaborateur", inviter).message(), message::kRefusEquipe);
    EXPECT_EQ(appeler("definir_actif_collaborateur", {{"compteId", "c1"}, {"actif", false}}).message(), message::kRefusEquipe);
    EXPECT_EQ(appeler("valider_code_invitation", {{"code", "123456"}}).message(), message::kRefusEquipe);
    EXPECT_EQ(appeler("liste_invitations", Json::object()).message(), message::kRefusEquipe);
  }
  EXPECT_EQ(base->lireListeMeta(kCleInvitations).valeur(), Json::array());

  ASSERT_TRUE(session->deverrouiller("Patron", kPinEssai).ok());
  auto r = appeler("inviter_collaborateur", inviter);
  ASSERT_TRUE(r.ok()) << r.message();
  const std::string code = r->at("invitation").at("code");
  EXPECT_EQ(r->at("invitation").at("lien_local"), "http://127.0.0.1:47820/rejoindre-equipe?invite=" + code);
  auto liste = appeler("liste_invitations", Json::object());
  ASSERT_TRUE(liste.ok());
  ASSERT_EQ(liste->size(), 1U);
  EXPECT_EQ(liste->at(0).at("expire_le_ms"), essai::kT0 + kDureeInvitationMs);
  EXPECT_EQ(appeler("definir_actif_collaborateur", {{"compteId", "c1"}, {"actif", false}})->at("message"),
            "Accès de awa révoqué immédiatement.");
}

TEST_F(CommandesEquipe, AdresseDeBaseEtTailleDuCodeQrVerifiees) {
  ASSERT_TRUE(session->deverrouiller("Patron", kPinEssai).ok());
  for (const char* adresse : {"", "korvan://app", "javascript:alert(1)", "http://a b", "http://x\"onload=\"y", "http://x\n"}) {
    SCOPED_TRACE(adresse);
    EXPECT_EQ(appeler("inviter_collaborateur", {{"compteId", "c1"}, {"baseAdresse", adresse}}).message(), "Argument invalide : baseAdresse");
  }
  auto qr = appeler("qr_code_svg", {{"texte", "http://127.0.0.1:47820/rejoindre-equipe?invite=123456"}, {"taille", 200}});
  ASSERT_TRUE(qr.ok()) << qr.message();
  EXPECT_EQ(qr->at("svg").get<std::string>().rfind("data:image/svg+xml;charset=utf-8,%3Csvg", 0), 0U);
  EXPECT_NE(qr->at("svg").get<std::string>().find("width%3D%22200%22"), std::string::npos);
  EXPECT_EQ(appeler("qr_code_svg", {{"texte", "x"}, {"taille", 100000}}).message(), "Argument invalide : taille");
}

}  // namespace
}  // namespace korvan
