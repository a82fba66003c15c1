// Serveur du réseau local pour le banc de charge : vrai WifiRuntime sur 127.0.0.1, miroir de
// 5 000 fiches, une session « gestionnaire » prête. Piloté par l'entrée standard :
//   tirer <fichier>   écrit le résultat de tirer_mutations_wifi dans <fichier>
//   fin               arrête le serveur et quitte
// Imprime « PORT <n> » puis « JETON <jeton> » quand il écoute. Pas un test : un outil de mesure.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include "core/commun/aleatoire.h"
#include "core/commun/horloge.h"
#include "core/commun/json.h"
#include "host/lan/jeton_session.h"
#include "host/lan/runtime_wifi.h"

namespace {

using namespace korvan;

// Apart from the random identifiers, each row derives from its index, so the content keeps the
// same shape and volume from one run to the next.
Json fiches(int n) {
  // The sizes of these two tables must match the modulos 5 and 4 used below.
  static const char* kStatuts[] = {"devis", "confirmee", "en_fabrication", "livree", "soldee"};
  static const char* kTypes[] = {"Lit deux places", "Table de salle", "Porte isoplane", "Fenêtre battante"};
  Json tableau = Json::array();
  for (int i = 0; i < n; ++i) {
    // Rows are one minute apart, in increasing order. The index is widened before multiplying
    // because i × 60000 exceeds 32 bits from row 35,792 on.
    const std::string iso = isoDepuisMs(1'760'000'000'000 + static_cast<std::int64_t>(i) * 60000);
    // The cycles spread the values: 5,000 rows over 400 clients gives 12 or 13 each, amounts run
    // from 150,000 to 595,000, and a status and work type pair returns every 20 rows.
    tableau.push_back(Json{{"id", uuidV4()},
                           {"numero_commande", "ZTR-CMD-" + std::to_string(100000 + i)},
                           {"client", "Client " + std::to_string(i % 400)},
                           {"telephone", "+242 06 " + std::to_string(1000000 + i)},
                           {"type_ouvrage", kTypes[i % 4]},
                           {"essence", i % 2 ? "Sapelli" : "Iroko"},
                           {"dimensions", "200 x 160 cm"},
                           {"montant_total", 150000 + (i % 90) * 5000},
                           {"acompte", 50000},
                           {"statut", kStatuts[i % 5]},
                           {"date_livraison", "12/03/2026"},
                           {"op_uuid", uuidV4()},
                           {"version_enregistrement", 1 + i % 7},
                           {"cree_le", iso},
                           {"modifie_le", iso},
                           {"est_exemple", false},
                           {"est_formation", false}});
  }
  return tableau;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage : %s <dossier_de_sortie>\n", argv[0]);
    // Exit code 2 means wrong usage; 1 is kept for a server that does not start.
    return 2;
  }
  const std::filesystem::path sortie = argv[1];
  OptionsWifi options;
  options.adresseEcoute = "127.0.0.1";
  options.interfaces = [] { return std::vector<InterfaceReseau>{}; };
  options.donneesLocales = [sortie] { return std::optional(sortie); };  // le fichier d'état est écrit, comme en vrai
  // The system picks the port, so the driving program can learn it only from the PORT line.
  options.lier = [](std::string_view ip, std::uint16_t) { return lierEcoute(ip, 0); };
  WifiRuntime runtime(std::move(options));

  // The account's id, identifiant and role are repeated in the session added below; change them
  // together.
  const Json snapshot{{"app_nom", "KORVAN Tavelor"},
                      {"app_version", "1.0.1"},
                      {"identifiant_paquet", "com.korvan.tavelor"},
                      {"structure", {{"nomOrganisme", "Menuiserie du Banc"}}},
                      {"comptes", Json::array({{{"id", "c-banc"}, {"identifiant", "banc"}, {"role", "gestionnaire"},
                                                {"actif", true}, {"premier_acces", false}}})},
                      {"invitations", Json::array()},
                      {"tables", {{"commandes", fiches(5000)}, {"stocks", Json::array()}}},
                      {"tombstones", Json::array()}};
  const auto rapport = runtime.demarrer(0, ecrireJson(snapshot));
  if (!rapport) {
    std::fprintf(stderr, "%s\n", rapport.message().c_str());
    return 1;
  }
  // One clock reading serves the token and all the session's times, so creation, last activity and
  // expiry agree.
  const std::uint64_t maintenant = runtime.maintenantMs();
  const std::string jeton = nouveauJetonSession(maintenant);
  // Puts the session straight into the server's state, so the load tool needs no login request.
  runtime.avecEtat([&](EtatServeurWifi& e) {
    // Session valable 24 h ; l'inactivité ne compte pas pendant le banc (toujours utilisée).
    e.sessions.push_back(Json{{"token", jeton}, {"compte_id", "c-banc"}, {"identifiant", "banc"},
                              {"nom_complet", "Banc"}, {"role", "gestionnaire"}, {"device_label", "wrk"},
                              {"cree_le_ms", maintenant}, {"derniere_activite_ms", maintenant},
                              {"expire_le_ms", maintenant + kDureeSessionMs}, {"revoquee", false}});
    return 0;
  });
  // Printed once the session exists, so the token can be used as soon as it is read. std::endl
  // flushes, without which a driver reading through a pipe could wait forever.
  std::cout << "PORT " << (*rapport)["port"].get<int>() << "\nJETON " << jeton << std::endl;

  std::string ligne;
  // End of input stops the server just as "fin" does, so it does not outlive a driver that closes
  // the pipe. Unknown lines are ignored without a reply.
  while (std::getline(std::cin, ligne)) {
    if (ligne.rfind("tirer ", 0) == 0) {
      // 6 is the length of "tirer " with its space; the rest of the line is the path, spaces
      // included. The temporary stream is destroyed at the end of this statement, so the file is
      // closed before TIRE tells the driver to go on.
      std::ofstream(ligne.substr(6)) << ecrireJson(runtime.tirerMutations());
      std::cout << "TIRE" << std::endl;
    } else if (ligne == "fin") {
      break;
    }
  }
  runtime.arreter();
  return 0;
}
