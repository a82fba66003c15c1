#include "host/commandes/commandes_formation.h"

#include <gtest/gtest.h>

#include "core/accounts/essai_comptes.h"
#include "core/accounts/session.h"
#include "core/documents/essai_pdf.h"
#include "core/documents/titre_formation.h"
#include "core/store/resultats_formation.h"
#include "host/bridge/table_commandes.h"
#include "host/commandes/commandes_comptes.h"
#include "host/plateforme/plateforme_memoire.h"

namespace korvan {
namespace {

Json certificat(const std::string& reference = "CERT-ZTR-MODULE1-4821") {
  return Json{{"typeTitre", "certificat"},
              {"apprenant", "Quelqu'un d'autre"},
              {"moduleNom", "Commandes & devis"},
              {"note", 20},
              {"dateReussite", "12/12/2026"},
              {"dateDelivrance", "12/12/2026"},
              {"reference", reference}};
}

class CommandesFormation : public essai::BaseComptes {
 protected:
  void SetUp() override {
    essai::BaseComptes::SetUp();
    // Un « lecteur » (aucun droit d'écriture) ; au démarrage, sa session est verrouillée.
    poserCompte("c-1", "lecteur1", "lecteur");
    redemarrer();
    plateforme.env["USERPROFILE"] = profil.chemin().string();
    enregistrerCommandesComptes(table, *session);
    enregistrerCommandesFormation(table, *base, *session, plateforme);
  }

  void ouvrirLecteur() {
    auto r = table.appeler("deverrouiller", {{"identifiant", "lecteur1"}, {"pin", std::string(essai::kPinEssai)}});
    ASSERT_TRUE(r.ok()) << r.message();
  }

  Json tentative(int note, const char* reference = "CERT-ZTR-MODULE1-0001") {
    return Json{{"moduleId", "module1"}, {"note", note}, {"aujourdhui", "14/12/2026"}, {"reference", reference},
                // Ignoré : l'apprenant vient toujours de la session.
                {"apprenant", "Usurpateur"}};
  }

  essai::DossierEssai profil;
  PlateformeMemoire plateforme;
  TableCommandes table;
};

TEST_F(CommandesFormation, UnLecteurEnregistreSesResultatsSousSonNomComplet) {
  ouvrirLecteur();
  auto echec = table.appeler("enregistrer_resultat_formation", tentative(12));
  ASSERT_TRUE(echec.ok()) << echec.message();
  EXPECT_EQ(echec->at("id"), "Nom de lecteur1::module1");
  EXPECT_EQ(echec->at("etat"), "en_cours");
  auto reussite = table.appeler("enregistrer_resultat_formation", tentative(16, "CERT-ZTR-MODULE1-9999"));
  ASSERT_TRUE(reussite.ok()) << reussite.message();
  EXPECT_EQ(reussite.valeur(), (Json{{"id", "Nom de lecteur1::module1"},
                                     {"apprenant_id", "Nom de lecteur1"},
                                     {"module_id", "module1"},
                                     {"etat", "reussi"},
                                     {"note", 16},
                                     {"date_reussite", "14/12/2026"},
                                     {"date_delivrance", "14/12/2026"},
                                     {"reference", "CERT-ZTR-MODULE1-0001"}}));
  auto lus = table.appeler("lire_resultats_formation", Json::object());
  ASSERT_TRUE(lus.ok()) << lus.message();
  EXPECT_EQ(lus.valeur(), Json::array({reussite.valeur()}));
  EXPECT_TRUE(journal().empty());

  auto refus = table.appeler("enregistrer_resultat_formation", tentative(15));
  ASSERT_FALSE(refus.ok());
  EXPECT_EQ(refus.message(), kMessageTentativeInvalide);
}

TEST_F(CommandesFormation, SessionDeverrouilleeExigee) {
  for (const char* commande : {"lire_resultats_formation", "enregistrer_resultat_formation", "enregistrer_titre_pdf"}) {
    Json args = tentative(16);
    args["demande"] = certificat();
    auto r = table.appeler(commande, args);
    ASSERT_FALSE(r.ok()) << commande;
    EXPECT_EQ(r.message(), message::kSessionVerrouillee) << commande;
  }
  EXPECT_TRUE(tout(kTableFormation).empty());
  EXPECT_FALSE(std::filesystem::exists(profil.chemin() / "Documents"));
}

TEST(CommandesFormationSansCompte, SessionExigee) {
  essai::DossierTemporaire dossier;
  HorlogeFixe horloge{essai::kT0};
  auto base = BaseDonnees::ouvrir(dossier.chemin(), horloge);
  ASSERT_TRUE(base.ok());
  auto session = Session::demarrer(**base, horloge);
  ASSERT_TRUE(session.ok());
  PlateformeMemoire plateforme;
  TableCommandes table;
  enregistrerCommandesFormation(table, **base, **session, plateforme);
  auto r = table.appeler("lire_resultats_formation", Json::object());
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.message(), message::kSansSession);
}

TEST_F(CommandesFormation, TitreEnregistreDansLesDocumentsAuNomDeLaSession) {
  ouvrirLecteur();
  // Réussite du module 1 : référence CERT-ZTR-MODULE1-0001, 16/20 le 14/12/2026.
  ASSERT_TRUE(table.appeler("enregistrer_resultat_formation", tentative(16)).ok());
  // La page envoie une autre note, d'autres dates, un autre apprenant : le cœur imprime les siens.
  auto r = table.appeler("enregistrer_titre_pdf", {{"demande", certificat("CERT-ZTR-MODULE1-0001")}});
  ASSERT_TRUE(r.ok()) << r.message();
  const auto attendu = profil.chemin() / "Documents" / "KORVAN Tavelor" / "Certificat-KORVAN-CERT-ZTR-MODULE1-0001.pdf";
  EXPECT_EQ(r->at("ok"), true);
  EXPECT_EQ(r->at("chemin"), attendu.string());
  EXPECT_EQ(r->at("message"), "Fichier enregistré dans : " + attendu.string());
  EXPECT_TRUE(plateforme.ouvertures.empty());
  const std::string texte = essai::pdftotext(attendu);
  EXPECT_NE(texte.find("Nom de lecteur1"), std::string::npos) << texte;
  EXPECT_EQ(texte.find("Quelqu'un d'autre"), std::string::npos);
  EXPECT_NE(texte.find("KORVAN Tavelor (v1.0.1)"), std::string::npos);
  EXPECT_NE(texte.find("Note 16/20"), std::string::npos) << texte;
  EXPECT_NE(texte.find("Réussite : 14/12/2026"), std::string::npos) << texte;
  EXPECT_EQ(texte.find("Note 20/20"), std::string::npos);

  // Titres non acquis : certificat d'une référence inconnue ou d'un module raté, diplôme sans
  // les cinq modules. Rien n'est écrit.
  ASSERT_TRUE(table.appeler("enregistrer_resultat_formation",
                            Json{{"moduleId", "module2"}, {"note", 8}, {"aujourdhui", "14/12/2026"}, {"reference", "CERT-ZTR-MODULE2-0002"}})
                  .ok());
  Json diplome = certificat("DIPL-ZTR-0815");
  diplome["typeTitre"] = "diplome";
  for (const Json& demande : {certificat("CERT-ZTR-MODULE1-9999"), certificat("CERT-ZTR-MODULE2-0002"), diplome}) {
    auto refus = table.appeler("enregistrer_titre_pdf", {{"demande", demande}});
    ASSERT_FALSE(refus.ok()) << demande.dump();
    EXPECT_EQ(refus.message(), kMessageTitreNonAcquis);
  }
  for (const char* module : {"module2", "module3", "module4", "module5"}) {
    std::string ref = std::string("CERT-ZTR-") + module + "-0003";
    for (auto& c : ref) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    ASSERT_TRUE(table.appeler("enregistrer_resultat_formation",
                              Json{{"moduleId", module}, {"note", 20}, {"aujourdhui", "15/12/2026"}, {"reference", ref}})
                    .ok())
        << module;
  }
  auto d = table.appeler("enregistrer_titre_pdf", {{"demande", diplome}});
  ASSERT_TRUE(d.ok()) << d.message();
  EXPECT_TRUE(std::filesystem::exists(profil.chemin() / "Documents" / "KORVAN Tavelor" / "Diplome-KORVAN-DIPL-ZTR-0815.pdf"));

  // Demande refusée : rien d'écrit. Échec d'écriture : message, pas d'erreur.
  auto refus = table.appeler("enregistrer_titre_pdf", {{"demande", certificat("../../x")}});
  ASSERT_FALSE(refus.ok());
  EXPECT_EQ(refus.message(), kMessageDemandeTitreInvalide);
  std::filesystem::remove_all(profil.chemin() / "Documents");
  std::ofstream(profil.chemin() / "Documents") << "x";
  auto echec = table.appeler("enregistrer_titre_pdf", {{"demande", certificat("CERT-ZTR-MODULE1-0001")}});
  ASSERT_TRUE(echec.ok()) << echec.message();
  EXPECT_EQ(echec->at("ok"), false);
  EXPECT_TRUE(echec->at("message").get<std::string>().starts_with("Échec d'enregistrement Windows : ")) << echec->at("message");
}

}  // namespace
}  // namespace korvan
