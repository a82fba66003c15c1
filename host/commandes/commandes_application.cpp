#include "host/commandes/commandes_application.h"

#include "host/identite.h"

namespace korvan {

void enregistrerCommandesApplication(TableCommandes& table) {
  table.enregistrer({"infos_application", {}, [](const Json&) -> Resultat<Json> {
                       return Json{{"nom", kNomProduit}, {"version", kVersion}, {"identifiant", kIdentifiantApplication}};
                     }});
}

}  // namespace korvan
