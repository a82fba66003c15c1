#include "host/commandes/commandes_application.h"

#include "core/commun/aleatoire.h"
#include "core/commun/hex.h"
#include "host/identite.h"

namespace korvan {

void enregistrerCommandesApplication(TableCommandes& table) {
  // Neuf à chaque lancement : la page voit qu'un redémarrage a eu lieu (restauration).
  static const std::string instance = encoderHex(octetsAleatoires(8));
  table.enregistrer({"infos_application", {}, [](const Json&) -> Resultat<Json> {
                       return Json{{"nom", kNomProduit},
                                   {"version", kVersion},
                                   {"identifiant", kIdentifiantApplication},
                                   {"instance", instance}};
                     }});
}

}  // namespace korvan
