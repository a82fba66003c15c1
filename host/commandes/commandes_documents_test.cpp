#include "host/commandes/commandes_documents.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "core/accounts/essai_comptes.h"
#include "core/accounts/session.h"
#include "core/commun/base64.h"
#include "core/documents/demande_document.h"
#include "core/documents/essai_pdf.h"
#include "host/bridge/table_commandes.h"
#include "host/commandes/commandes_comptes.h"
#include "host/plateforme/plateforme_memoire.h"

namespace korvan {
namespace {

Json demande(const std::string& titre = "Commande client") {
  return Json{{"titre", titre},
              {"dateDocument", "03/02/2026"},
              {"structure", {{"nomOrganisme", "Atelier Test"}, {"villeSignature", "Brazzaville"}}},
              {"entetes", {"Rubrique", "Information enregistrée"}},
              {"lignes", {{"Client", "Dupont & Cie"}}},
              {"largeursColonnes", {"34%", "66%"}},
              {"signable", true},
              {"orientation", "portrait"}};
}

std::string lire(const std::filesystem::path& p) {
  std::stringstream s;
  s << std::ifstream(p, std::ios::binary).rdbuf();
  return s.str();
}

class CommandesDocuments : public essai::BaseComptes {
 protected:
  void SetUp() override {
    essai::BaseComptes::SetUp();
    plateforme.env["USERPROFILE"] = profil.chemin().string();
    enregistrerCommandesComptes(table, *session);
    enregistrerCommandesDocuments(table, *session, plateforme);
  }

  void ouvrirSession() {
    auto r = table.appeler("creer_proprietaire", {{"identifiant", "Patron"}, {"pin", "007007"}});
    ASSERT_TRUE(r.ok()) << r.message();
  }

  essai::DossierEssai profil;
  PlateformeMemoire plateforme;
  TableCommandes table;
};

TEST_F(CommandesDocuments, EnregistreDansLeDossierDesDocuments) {
  ouvrirSession();
  const struct {
    const char* nom;
    const char* fichier;
    bool ouvrir;
  } cas[] = {{"module1-portrait-1780000000000", "module1-portrait-1780000000000.pdf", false},
             {"fiche-vierge-module2-landscape.pdf", "fiche-vierge-module2-landscape.pdf", true},
             {"Liste.PDF", "Liste.PDF", false},
             {"../../evasion", "...._evasion.pdf", false}};
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    plateforme.ouvertures.clear();
    auto r = table.appeler("enregistrer_document_pdf",
                           {{"demande", demande()}, {"nomFichier", c.nom}, {"ouvrirApres", c.ouvrir}});
    ASSERT_TRUE(r.ok()) << r.message();
    const auto attendu = profil.chemin() / "Documents" / "KORVAN Tavelor";
    const std::string chemin = r->at("chemin");
    EXPECT_EQ(std::filesystem::path(chemin).parent_path(), attendu);
    EXPECT_EQ(r->at("ok"), true);
    EXPECT_EQ(r->at("message"), "Fichier enregistré dans : " + chemin);
    EXPECT_TRUE(lire(chemin).starts_with("%PDF-"));
    EXPECT_NE(essai::pdftotext(chemin).find("COMMANDE CLIENT"), std::string::npos);
    EXPECT_EQ(plateforme.ouvertures, c.ouvrir ? std::vector<std::string>{chemin} : std::vector<std::string>{});
  }
  EXPECT_TRUE(std::filesystem::exists(profil.chemin() / "Documents" / "KORVAN Tavelor" / "Liste.PDF"));
}

TEST_F(CommandesDocuments, EchecDEcritureRenduCommeMessage) {
  ouvrirSession();
  // « Documents » est un fichier : le dossier ne peut pas être créé.
  std::ofstream(profil.chemin() / "Documents") << "x";
  auto r = table.appeler("enregistrer_document_pdf", {{"demande", demande()}, {"nomFichier", "a"}});
  ASSERT_TRUE(r.ok()) << r.message();
  EXPECT_EQ(r->at("ok"), false);
  EXPECT_EQ(r->at("chemin"), "");
  EXPECT_TRUE(r->at("message").get<std::string>().starts_with("Échec d'enregistrement Windows : Création dossier impossible"))
      << r->at("message");
}

TEST_F(CommandesDocuments, RenduEnBase64) {
  ouvrirSession();
  auto r = table.appeler("rendre_document_pdf", {{"demande", demande("État")}});
  ASSERT_TRUE(r.ok()) << r.message();
  auto octets = decoderBase64Strict(r->at("base64").get<std::string>());
  ASSERT_TRUE(octets.ok());
  essai::DossierEssai d;
  EXPECT_NE(essai::pdftotext(essai::ecrirePdf(d, "b.pdf", octets.valeur())).find("ÉTAT"), std::string::npos);
}

TEST_F(CommandesDocuments, SessionOuverteExigeeEtDemandeRefuseeSansRienEcrire) {
  const auto documents = profil.chemin() / "Documents";
  for (const char* commande : {"enregistrer_document_pdf", "rendre_document_pdf"}) {
    auto r = table.appeler(commande, {{"demande", demande()}, {"nomFichier", "a"}});
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.message(), message::kSansSession);
  }
  ouvrirSession();
  ASSERT_TRUE(table.appeler("verrouiller", {{"motif", "manuel"}}).ok());
  for (const char* commande : {"enregistrer_document_pdf", "rendre_document_pdf"}) {
    auto r = table.appeler(commande, {{"demande", demande()}, {"nomFichier", "a"}});
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.message(), message::kSessionVerrouillee);
  }
  ASSERT_TRUE(table.appeler("deverrouiller", {{"identifiant", "Patron"}, {"pin", "007007"}}).ok());
  Json trop = demande();
  trop["entetes"] = Json::array();
  for (int i = 0; i < 65; ++i) trop["entetes"].push_back("c");
  auto r = table.appeler("enregistrer_document_pdf", {{"demande", trop}, {"nomFichier", "a"}});
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.message(), kMessageDemandeTropGrande);
  auto mauvais = table.appeler("enregistrer_document_pdf", {{"demande", "texte"}, {"nomFichier", "a"}});
  ASSERT_FALSE(mauvais.ok());
  EXPECT_EQ(mauvais.message(), "Argument invalide : demande");
  EXPECT_FALSE(std::filesystem::exists(documents));
}

}  // namespace
}  // namespace korvan
