// Plafond des corps de requête par transport : le mode « serve » (boucle locale, jeton) porte
// des commandes de plusieurs Mio, comme le texte d'une sauvegarde à restaurer ; l'API du réseau
// local garde ses 4 Mio.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "host/http/client_essai.h"
#include "host/http/serveur.h"
#include "host/http/socket.h"
#include "host/lan/essai_wifi.h"
#include "host/lan/runtime_wifi.h"
#include "host/serve/mode_serve.h"

namespace korvan {
namespace {

constexpr std::size_t kCinqMio = 5u * 1024u * 1024u;
// Plafond d'attente, jamais une pause : un essai qui réussit rend la main dès la réponse.
constexpr std::chrono::milliseconds kDelaiMachineChargee{300000};

TEST(LimitesCorps, ServeAccepteAuDelaDeQuatreMio) {
  TableCommandes table;
  table.enregistrer({"longueur", {{"texte", TypeArgument::Texte}}, [](const Json& a) -> Resultat<Json> {
                       return Json(a["texte"].get_ref<const std::string&>().size());
                     }});
  auto ecoute = lierEcoute("127.0.0.1", 0);
  ASSERT_TRUE(ecoute.ok()) << ecoute.message();
  const auto port = portLocal(ecoute.valeur().get()).valeur();
  // Les limites de taille du mode « serve », avec des délais qu'une machine chargée ne peut pas
  // atteindre : 40 Mio lus et analysés sous les sanitizers prennent des dizaines de secondes
  // quand la machine est prise par d'autres suites, et seule la taille est éprouvée ici.
  OptionsServeurHttp options = optionsServeurServe();
  options.limites.delaiLecture = kDelaiMachineChargee;
  options.limites.delaiRequete = kDelaiMachineChargee;
  auto contexte = std::make_shared<const ContexteServe>(
      ContexteServe{table, "jeton", port, [](std::string_view) { return std::optional<RessourceDecompressee>(); }});
  auto serveur = ServeurHttp::demarrer(
      std::move(ecoute).valeur(),
      gestionnaireSimple([contexte](const RequeteHttp& r) { return repondreServe(r, *contexte); }), options);
  ASSERT_TRUE(serveur.ok()) << serveur.message();
  for (const std::size_t taille : {std::size_t{1000}, kCinqMio, std::size_t{40u * 1024u * 1024u}}) {
    SCOPED_TRACE(taille);
    const std::string corps = R"({"texte":")" + std::string(taille, 'z') + "\"}";
    // L'en-tête Host doit nommer le port écouté : la requête est écrite ici plutôt que par
    // essai::requete, qui pose « Host: 127.0.0.1 ».
    const std::string requete = "POST /__korvan/commande/longueur HTTP/1.1\r\nHost: 127.0.0.1:" +
                                std::to_string(port) + "\r\nX-Korvan-Jeton: jeton\r\nContent-Length: " +
                                std::to_string(corps.size()) + "\r\n\r\n" + corps;
    const auto brut = essai::echanger(port, requete, {true, kDelaiMachineChargee});
    const auto r = essai::analyserReponse(brut);
    ASSERT_TRUE(r) << brut.size();
    EXPECT_EQ(r->statut, 200);
    EXPECT_EQ(r->corps, R"({"ok":true,"resultat":)" + std::to_string(taille) + "}");
  }
  EXPECT_EQ(optionsServeurServe().limites.corpsMax, 256u * 1024u * 1024u);
}

TEST(LimitesCorps, ApiDuReseauLocalGardeQuatreMio) {
  HorlogeFixe horloge{1'780'000'000'000};
  essai::DossierTemporaire donnees;
  WifiRuntime runtime(essai::optionsEssai(horloge, donnees));
  const std::string pin(64, '1');
  const Json snapshot{{"identifiant_paquet", "com.korvan.tavelor"},
                      {"comptes", Json::array({{{"id", "c1"}, {"identifiant", "op"}, {"role", "gestionnaire"},
                                                {"pin_hash_hex", pin}, {"actif", true}}})},
                      {"tables", Json::object()}};
  auto rapport = runtime.demarrer(0, ecrireJson(snapshot));
  ASSERT_TRUE(rapport.ok()) << rapport.message();
  const auto port = (*rapport)["port"].get<std::uint16_t>();
  // La même connexion valide, avec un remplissage sous puis au-delà de 4 Mio : au-delà, le
  // corps est coupé à 4 Mio, n'est plus du JSON et la connexion est refusée.
  for (const auto& [taille, statut] : {std::pair{std::size_t{3u * 1024u * 1024u}, 200}, std::pair{kCinqMio, 401}}) {
    SCOPED_TRACE(taille);
    const std::string corps =
        R"({"identifiant":"op","pin_hash_hex":")" + pin + R"(","remplissage":")" + std::string(taille, 'z') + "\"}";
    // Délai large : la machine des essais peut être chargée.
    const auto brut = essai::echanger(port, essai::requete("POST", "/api/wifi/login", corps), {true, kDelaiMachineChargee});
    const auto r = essai::analyserReponse(brut);
    ASSERT_TRUE(r) << brut.size();
    EXPECT_EQ(r->statut, statut) << r->corps;
    EXPECT_EQ(lireJson(r->corps).value_or(Json())["ok"], statut == 200) << r->corps;
  }
  runtime.arreter();
}

}  // namespace
}  // namespace korvan
